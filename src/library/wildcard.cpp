/*
 * Matches texts against patterns in one walk from left to right that never goes back to try
 * another fit. MatchFromStart does the walk from a fixed starting point and also tells whether a
 * failure came from the text running out. MatchWildcard passes on only the length, while
 * FindWildcard repeats the walk from each character on, until one matches or the text has run out.
 */
#include "library/wildcard.h"

#include "base/text_search.h"

namespace zor {
namespace {

struct Match {
    size_t Length = 0;
    /// The text ended too soon, as it would from every later starting point.
    bool RanOut = false;
};

template <typename Char>
Match MatchFromStart(View<Char> text, View<Char> pattern) {
    size_t at = 0;
    bool afterStar = false;
    while (!pattern.empty() && at < text.size()) {
        size_t used = 1;
        if (pattern[0] == '?') {
            at += CharLength(text, at);
        } else if (pattern[0] != '*') {
            // No double-byte character has a placeholder as its trail byte.
            const View<Char> run = pattern.substr(0, pattern.find_first_of(LITERAL(Char, "*?")));
            // Behind a '*' the run may lie anywhere further on, and its first place is taken:
            // "a*b" matches 3 units of "aXbYb".
            if (afterStar) {
                at = FindSubstring(text, run, at, LetterCase::Ignore);
                // A run that is missing from the rest of this text is also missing from the
                // shorter rest behind any later starting point.
                if (at == npos) return {.RanOut = true};
            } else if (!OccursAt(text, at, run, LetterCase::Ignore)) {
                // This rules out only the present starting point, so RanOut stays false and
                // FindWildcard tries the next one.
                return {};
            }
            used = run.size();
            at += used;
        }
        // Has to be read before the prefix is removed. A '?' clears it, so in "*?b" the 'b' must
        // follow right after one character.
        afterStar = pattern[0] == '*';
        pattern.remove_prefix(used);
    }
    // Stars that are left over can stand for nothing, but any other remainder needs text that is
    // no longer there.
    if (pattern.find_first_not_of('*') != npos) return {.RanOut = true};
    return {.Length = afterStar ? text.size() : at};
}

}  // namespace

template <typename Char>
size_t MatchWildcard(View<Char> text, View<Char> pattern) {
    return MatchFromStart(text, pattern).Length;
}
// The templates are defined here and only declared in the header, so both character types must be
// instantiated here for other callers to link.
template size_t MatchWildcard(View<char>, View<char>);
template size_t MatchWildcard(View<wchar_t>, View<wchar_t>);

template <typename Char>
size_t FindWildcard(View<Char> text, View<Char> pattern, size_t from) {
    for (size_t at = from; at < text.size(); at += CharLength(text, at)) {
        const Match match = MatchFromStart(text.substr(at), pattern);
        // A match of no units does not count as found, which is how an empty pattern ends up with
        // npos.
        if (match.Length > 0) return at;
        if (match.RanOut) break;
    }
    return npos;
}
template size_t FindWildcard(View<char>, View<char>, size_t);
template size_t FindWildcard(View<wchar_t>, View<wchar_t>, size_t);

}  // namespace zor
