// The structure stack as text, for the traceback dialog, the trace and hosts.
#pragma once

#include "engine/context.h"

namespace zor {

/// Fields between TABs, or cut to columns of fixed width.
enum class FrameFormat { Plain, Columns };

/// One row in columns of fixed width: a long line is shortened, and a file is shown without its directory.
std::string FormatTracebackColumns(size_t number, Text<char> kind, Text<char> lineNumber, std::string_view lineText,
                                   std::string_view file);

/// The number, kind, line number, line text and file of frame `index`, which counts from 0.
std::string DescribeStructFrame(const InterpreterContext& context, size_t index, FrameFormat format);

/// All frames, the outermost first, with `separator` between them.
std::string BuildStructureStackText(const InterpreterContext& context, FrameFormat format, std::string_view separator);

}  // namespace zor
