// Runs a text line by line: the main script, a called file or a function's body.
#pragma once

#include "engine/substitution.h"
#include "engine/value.h"

namespace zor {

/// The line that is running, as its statement and the error routing see it.
struct RunningLine {
    ScriptBuffer& Buffer;
    ScriptPosition Position;
    /// Where the loop reads next; a statement jumps by changing it.
    int32_t ReadPosition = 0;
    ColumnMap Columns;
    /// The frame of a loop whose test has failed, and which must end if the script goes on after this line.
    StructFrame* FailedLoop = nullptr;
};

/// `result` receives the value of a Return.
RunResult RunScriptBuffer(InterpreterContext& context, ScriptBuffer& buffer, Value& result);

}  // namespace zor
