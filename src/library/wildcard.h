// The language's own wildcard matcher.
#pragma once

#include "base/text.h"

namespace zor {

/// The units at the start of `text` that `pattern` matches without regard to case; 0 for no match. After a
/// '*' the first place that fits is taken, and never given up again.
template <typename Char>
size_t MatchWildcard(View<Char> text, View<Char> pattern) {
    if (text.empty() || pattern.empty()) return 0;
    const auto isWildcard = [](Char c) { return c == '*' || c == '?'; };

    size_t at = 0, next = 0;
    bool afterStar = false;
    while (next < pattern.size() && at < text.size()) {
        if (isWildcard(pattern[next])) {
            afterStar = pattern[next++] == '*';
            if (!afterStar) at += CharLength(text, at);
            continue;
        }
        size_t textEnd = at, runEnd = next;
        while (runEnd < pattern.size() && !isWildcard(pattern[runEnd]) && textEnd < text.size() &&
               ToUpper(pattern[runEnd]) == ToUpper(text[textEnd])) {
            runEnd += CharLength(pattern, runEnd);
            textEnd += CharLength(text, textEnd);
        }
        if (runEnd == pattern.size() || isWildcard(pattern[runEnd])) {
            at = textEnd;
            next = runEnd;
            afterStar = false;
        } else if (afterStar) {
            at += CharLength(text, at);
        } else {
            return 0;
        }
    }
    if (next < pattern.size()) return pattern.find_first_not_of('*', next) == npos ? at : 0;
    return afterStar ? text.size() : at;
}

}  // namespace zor
