// For and ForEach. Each function starts after its keyword; the value of a For line is its counter.
#pragma once

#include "engine/line_loop.h"

namespace zor {

bool ExecuteFor(InterpreterContext& context, RunningLine& line, Value& counter);

/// Next jumps back into the For's line, to its To clause, which counts on and tests again.
bool ExecuteTo(InterpreterContext& context, RunningLine& line, Value& counter);

/// Opens the loop, or takes its next element when Next has jumped back.
bool ExecuteForEach(InterpreterContext& context, RunningLine& line);

/// Ends the enumeration of a ForEach, wherever it stands.
void AbandonForEach(InterpreterContext& context, StructFrame& frame);

/// Pushes the frame of a loop or a Switch. Null, with the error stored, when the stack is full.
StructFrame* PushLoop(InterpreterContext& context, FrameTag tag, const ScriptPosition& line, int32_t reEntry,
                      uint8_t skipBits);

}  // namespace zor
