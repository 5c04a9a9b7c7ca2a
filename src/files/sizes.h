// Byte counts, which can be too large for a script's integers.
#pragma once

#include "engine/value.h"

namespace zor {

/// Decimal text with format 1. Otherwise an integer where the language can make one of it, else a float.
Value ByteCountResult(InterpreterContext& context, uint64_t bytes, std::optional<int32_t> format);

/// The same for disks and directories, whose counts turn into floats one byte sooner.
Value SpaceResult(InterpreterContext& context, uint64_t bytes, std::optional<int32_t> format);

}  // namespace zor
