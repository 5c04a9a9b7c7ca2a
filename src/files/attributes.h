// File attributes as the letters "RASH": read-only, archive, system and hidden.
#pragma once

#include "base/text.h"

namespace zor {

/// "RASH", with '-' in the place of each attribute that is not set.
std::string AttributeLetters(DWORD attributes);

/// Sets a file's attributes whose letters are in upper case, and clears those in lower case.
template <typename Char>
bool ApplyAttrString(Text<Char> path, std::string_view letters);

}  // namespace zor
