// Running script code for an event, and handing what it changed back to the object.
#pragma once

#include "com/com_object.h"
#include "engine/functions.h"

namespace zor {

/// The event number with which a dialog procedure hears from a control.
constexpr int32_t kDialogComEvent = 14;

/// What makes a handler that of a control in a dialog.
struct DialogEventTarget {
    HWND Dialog = nullptr;
    int32_t ControlNumber = 0;
    int32_t Identifier = 0;  // the script's own number for the event
    /// Calls the dialog's procedure through InvokeUdf with this binder, or drops the event.
    std::function<void(const UdfBinder&)> CallProcedure;
};

struct CEventHandler {
    std::wstring EventName;
    ComMemberDesc Event;
    std::string FunctionName;  // in lower case
    std::optional<DialogEventTarget> Dialog;
    int32_t RunningCalls = 0;
};

/// Runs the handler. False when it could not run or failed; then its error is the context's.
bool FireEventHandler(InterpreterContext& context, CEventHandler& handler, const DISPPARAMS& arguments,
                      Variant& result);

}  // namespace zor
