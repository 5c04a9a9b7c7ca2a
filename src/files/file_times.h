// Reading, comparing and writing out the times of files.
#pragma once

#include "engine/context.h"

namespace zor {

/// As local time, with the year as IntControl 41 has it.
std::string FormatFileTimeYmdHms(const InterpreterContext& context, FILETIME time);

/// The local date, two blanks and the time, in the user's own formats.
std::string FormatFileDateTime(FILETIME time);

/// Equal times count as SourceNewer.
enum class FileAge { SourceNewer, SourceOlder, SourceMissing, TargetMissing };

/// By the time of the last write, to the millisecond.
template <typename Char>
FileAge CompareFileTimes(Text<Char> source, Text<Char> target);

}  // namespace zor
