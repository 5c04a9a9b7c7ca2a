// Turns what the controls report into events, and does what each event means by default.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

/// WM_COMMAND. IDOK and IDCANCEL are the Enter and Escape keys.
void OnDialogCommand(Dialog& dialog, WORD id, WORD notification, HWND sender);

/// WM_NOTIFY.
void OnDialogNotify(Dialog& dialog, const NMHDR& notification);

}  // namespace zor
