// What the engine draws itself, and the colours that it gives to what Windows draws.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

/// WM_ERASEBKGND: the dialog's colour, and its image over that.
void PaintDialogBackground(Dialog& dialog, HDC dc);

/// WM_PAINT of a PUSHBUTTON or PICTUREBUTTON.
void PaintPushButton(Control& button);

/// WM_DRAWITEM of a PICTURE or a DROPLISTBOX. False when nothing was drawn.
bool DrawControlItem(Control& control, const DRAWITEMSTRUCT& item);

/// The WM_CTLCOLOR messages: prepares the device context and gives the brush. Nothing leaves both to the system.
std::optional<HBRUSH> ColorControl(const Control& control, HDC dc);

/// Answers a change of the system palette for every image. True when any had to be repainted.
bool RealizeDialogPalettes(Dialog& dialog, bool background);

}  // namespace zor
