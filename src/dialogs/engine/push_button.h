// Push buttons keep their own caption and paint themselves, so that they can have colours and images.
#pragma once

#include "dialogs/engine/subclass.h"

namespace zor {

/// The subclass procedure of PUSHBUTTON and PICTUREBUTTON.
LRESULT PushButtonProc(Control& button, const ControlMessage& message);

/// Chooses the button, or none, that Enter presses while no other push button has the focus.
void ChangeDefaultButton(Dialog& dialog, Control* button);

}  // namespace zor
