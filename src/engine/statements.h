// Commands and the keywords of the control structures.
#pragma once

#include "engine/line_loop.h"

namespace zor {

/// Runs the statement at the parse pointer. `value` receives that of an expression or a Return.
RunResult ExecuteStatement(InterpreterContext& context, RunningLine& line, Value& value);

/// Goes on at a label. False, with the error stored, when there is none.
bool JumpToLabel(InterpreterContext& context, RunningLine& line, std::string_view label);

/// Pushes the frame that a Return comes back through, and jumps. A failure leaves no frame.
bool GosubToLabel(InterpreterContext& context, RunningLine& line, std::string_view label, GosubKind kind);

/// Pops frames until `depth` are left, ending the enumeration of every ForEach among them.
void CutStructures(InterpreterContext& context, size_t depth);

}  // namespace zor
