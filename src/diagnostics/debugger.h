// The interactive debugger: a modal dialog before every line. Each function does nothing while it is off.
#pragma once

#include "engine/value.h"

namespace zor {

/// False when the user cancels the script.
bool DebugLineStart(InterpreterContext& context);
void DebugLineResult(InterpreterContext& context, const Value& value);
void DebugCall(InterpreterContext& context, StatementClass kind, bool entering);
/// With `stopped`, an error of the last line is shown as the one that ended the script.
void DebugEndOfJob(InterpreterContext& context, bool stopped);

}  // namespace zor
