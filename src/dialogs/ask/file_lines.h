// The lines of a text file, as the list dialogs show them.
#pragma once

#include <functional>

#include "engine/context.h"

namespace zor {

/// Gives each line to `take`, cut to what the ReadBufferSize setting allows. The wide form also reads
/// UTF-16 files. False when the file cannot be opened, or a read fails
/// before its end, after the lines read until then.
template <typename Char>
bool ForEachFileLine(const InterpreterContext& context, Text<Char> path, const std::function<void(Text<Char>)>& take);

}  // namespace zor
