// The window of a dialog: its class, its modal loop and its place on the screen.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

bool RegisterDialogClass();

/// The dialog behind a window; null unless it is one of this engine's, on this thread.
Dialog* DialogOfWindow(HWND window);

/// Shows the dialog and returns when its window is gone.
void RunDialogWindow(Dialog& dialog);

void SetSystemMenuStyle(Dialog& dialog, SystemMenuStyle style);

/// Puts the mouse pointer on the middle of a control.
void MovePointerTo(const Control& control);

}  // namespace zor
