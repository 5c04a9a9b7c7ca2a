// The files that a script has opened with FileOpen. A script's handle is the system's own.
#pragma once

#include "engine/context.h"

namespace zor {

constexpr size_t kScriptFileSlots = 128;

/// The system's handle of an open script file; null when the script has no such file open.
HANDLE FindScriptFile(InterpreterContext& context, int32_t handle);

size_t CountOpenScriptFiles(InterpreterContext& context);

/// What follows each line that a script writes to a file.
inline std::string_view WrittenLineEnd(const InterpreterSettings& settings) {
    constexpr std::string_view kLineEnds[] = {"", "\r\n", "\n", "\r", "\t"};
    return kLineEnds[settings.FileWriteLineEnd];
}

}  // namespace zor
