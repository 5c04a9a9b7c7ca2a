// Decides what a line's error means: the end of the script, a jump or call to the script's handler,
// or a report to the user.
#pragma once

#include "engine/line_loop.h"

namespace zor {

/// Routes the error in the context, which the line has just left there.
RunResult RouteError(InterpreterContext& context, RunningLine& line);

/// The line's error has been shown, handled or let pass, and the script goes on. This ends its report, and
/// the additional information collected for it goes with it. An error that stops the script keeps its own
/// for the host, until the next run.
RunResult GoOnAfterError(InterpreterContext& context, RunningLine& line);

/// The right side of an assignment has failed. When a handler function takes the error, `value` is
/// what the handler wants assigned, the error becomes TakenByHandler and the answer is true.
bool AskHandlerForValue(InterpreterContext& context, Value& value);

}  // namespace zor
