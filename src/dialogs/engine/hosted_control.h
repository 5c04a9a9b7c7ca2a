// What the Dialog engine needs for a COMCONTROL. Events come back through CallDialogProcedure.
#pragma once

#include "dialogs/engine/dialog.h"
#include "engine/value.h"

namespace zor {

/// Makes the host window for what the control's caption names, and stores it in the control. False after
/// reporting an error.
bool CreateComControl(Control& control, DWORD windowStyle);

/// Holds the control's events back while the dialog procedure runs.
void FreezeComControlEvents(const Control& control, bool freeze);

/// The control's background colour has changed.
void SetComControlColors(const Control& control);

// The requests of DialogObject. Each gives the built-in's result, or stores an error.
Value ComControlAddEvent(InterpreterContext& context, Control& control, Value& eventName, int32_t eventId);
Value ComControlRemoveEvent(InterpreterContext& context, Control& control, Value& eventName);
Value ComControlGetObject(InterpreterContext& context, Control& control);
Value ComControlLoadPicture(InterpreterContext& context, Value& fileName);

}  // namespace zor
