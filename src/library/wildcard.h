// Patterns with the placeholders '*' (any run of characters) and '?' (one character). Case is ignored.
#pragma once

#include "base/text.h"

namespace zor {

/// The units that the pattern matches from the start of the text; 0 for no match. The match need not
/// reach the end of the text, and what follows a '*' takes its first fit and never tries a later one.
template <typename Char>
size_t MatchWildcard(View<Char> text, View<Char> pattern);

/// The first position from `from` on where the pattern matches; npos when there is none.
template <typename Char>
size_t FindWildcard(View<Char> text, View<Char> pattern, size_t from);

}  // namespace zor
