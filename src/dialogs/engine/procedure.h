// The road from a dialog to the script's dialog procedure, and the ways in which a dialog ends.
#pragma once

#include "dialogs/engine/dialog.h"
#include "engine/functions.h"

namespace zor {

/// Destroys the dialog's window when it is handled.
constexpr UINT kCloseDialogMessage = 7030;

/// What is to become of an event after the procedure has seen it.
enum class Verdict { Ending, DoDefault, SkipDefault };

/// Calls the procedure and acts on its answer. An event that arises while it runs is dropped. A `binder`
/// gives the procedure its parameters itself, as the events of hosted controls need.
Verdict CallDialogProcedure(Dialog& dialog, DialogEvent event, const Control* control = nullptr,
                            const UdfBinder& binder = nullptr);

/// The same for an event that the procedure gets only if it has asked for it.
Verdict RaiseEvent(Dialog& dialog, DialogEvent event, const Control* control = nullptr);

/// Ends the dialog. Any result but 0 stores the values first, and a file list may then keep it open.
void FinishDialog(Dialog& dialog, int32_t result);

/// While its procedure keeps a dialog disabled, the engine goes on pumping messages.
void EnableDialogWindow(Dialog& dialog, bool enable);

}  // namespace zor
