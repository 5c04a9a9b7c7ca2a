// The long form of a file's name.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// The full path of an existing file, with every component as its directory lists it. It stores no error.
template <typename Char>
std::optional<String<Char>> GetLongPathFromShort(Text<Char> name);

}  // namespace zor
