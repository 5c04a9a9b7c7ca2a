// Finding, counting and cutting out parts of a text. Scripts count characters from 1; 0 is "not found".
#include "base/text_search.h"
#include "engine/builtin.h"
#include "library/messages.h"
#include "library/wildcard.h"

namespace zor {
namespace {

// Serves as a length in DoStrSub and as a position in CountingBound.
constexpr int32_t kToTheEnd = -1;

/// The unit where a script's position lies; npos when the text has no such character.
template <typename Char>
size_t UnitOf(View<Char> text, int32_t position) {
    const size_t at = position < 1 ? text.size() : SkipChars(text, position - 1);
    return at < text.size() ? at : npos;
}

// The way back from UnitOf: unit 0 is position 1, and npos becomes the 0 that scripts read as "not
// found".
template <typename Char>
size_t PositionOf(View<Char> text, size_t unit) {
    return unit == npos ? 0 : CountChars(text.substr(0, unit)) + 1;
}

/// A start of 0 is the end of the text that the search sets out from.
template <typename Char>
size_t SearchStart(View<Char> text, int32_t start, bool backward = false) {
    // For an empty text a backward start of 0 stays 0, and a forward one becomes 1. UnitOf turns
    // both into npos, so the callers need no test of their own for empty texts.
    if (start == 0) start = backward ? static_cast<int32_t>(CountChars(text)) : 1;
    return UnitOf(text, start);
}

// Limits a backward search. The character at `unit` is taken whole, so what is found ends with
// that character or before it.
template <typename Char>
View<Char> UpToAndIncluding(View<Char> text, size_t unit) {
    return text.substr(0, unit + CharLength(text, unit));
}

// Going backward, an occurrence has to end by the start position. For "bc" in "abcabc" from
// position 5 only "abcab" is searched, which gives 2 and not 5.
template <typename Char, LetterCase Letters>
size_t DoStrIndex(Text<Char> text, Text<Char> part, int32_t start, bool backward) {
    const size_t from = SearchStart(text, start, backward);
    // An empty part counts as found at the starting point itself, while a start outside the text
    // gives 0.
    if (from == npos || part.empty()) return PositionOf(text, from);
    return PositionOf(text, backward ? FindLastSubstring(UpToAndIncluding(text, from), part, Letters)
                                     : FindSubstring(text, part, from, Letters));
}

template <typename Char>
size_t DoStrScan(Text<Char> text, Text<Char> characters, int32_t start, bool backward) {
    const size_t from = SearchStart(text, start, backward);
    if (from == npos || characters.empty()) return PositionOf(text, from);

    CharacterSet<Char> set(characters, LetterCase::Match);
    const View<Char> searched = backward ? UpToAndIncluding(text, from) : View<Char>(text);
    size_t found = npos;
    // A backward scan also walks forward from the beginning, since the borders of double-byte
    // characters can only be told reliably from there. It keeps the last hit, while a forward scan
    // stops at its first.
    for (size_t at = backward ? 0 : from; at < searched.size(); at += CharLength(searched, at)) {
        if (!set.Contains(CharAt(searched, at))) continue;
        found = at;
        if (!backward) break;
    }
    return PositionOf(text, found);
}

template <typename Char>
View<Char> DoStrSub(Text<Char> text, int32_t start, int32_t length) {
    const size_t from = UnitOf(text, start);
    // -1 takes the rest of the text; anything lower gives an empty text and no error, as does a
    // start outside the text.
    if (from == npos || length < kToTheEnd) return {};
    const View<Char> rest = text.substr(from);
    return length == kToTheEnd ? rest : rest.substr(0, SkipChars(rest, length));
}

/// StrCnt's positions are in units, not in characters, and 0 is the first even as the end of the range.
size_t CountingBound(size_t size, int32_t position) {
    // The caller has already dealt with empty texts, so `size - 1` cannot wrap.
    if (position == kToTheEnd) return size - 1;
    if (position == 0) return 0;
    // In a text of 5 units, position 5 gives index 4 and position 6 gives npos. Negative positions
    // other than -1 give npos too.
    return position > 0 && static_cast<size_t>(position) <= size ? position - 1 : npos;
}

template <typename Char>
size_t DoStrCnt(InterpreterContext& context, Text<Char> text, Text<Char> part, int32_t start, int32_t end,
                int32_t flags) {
    constexpr int32_t kMatchCase = 1;
    // This comes before the bounds are looked at, so an empty text or part gives 0 even with an
    // impossible range.
    if (text.empty() || part.empty()) return 0;
    size_t first = CountingBound(text.size(), start), last = CountingBound(text.size(), end);
    if (first == npos) return context.Fail(Error::BadCountStart);
    if (last == npos) return context.Fail(Error::BadCountEnd);
    // The bounds may come in either order: 4 to 2 counts the same range as 2 to 4.
    if (first > last) std::swap(first, last);

    // An occurrence has to begin within the range, but may end beyond it.
    const View<Char> range = Cut(text, last + part.size());
    // For "ab" in "ababab" with positions 1 and 3, `first` is 0 and `last` is 2. The cut at 2 + 2
    // leaves "abab", just enough for an occurrence that begins at the last allowed unit, and the
    // count is 2.
    return CountSubstrings(range.substr(CharStartFrom(range, first)), part,
                           flags & kMatchCase ? LetterCase::Match : LetterCase::Ignore);
}

template <typename Char>
int32_t DoStrIndexWild(Text<Char> text, Text<Char> pattern, int32_t start) {
    if (text.empty()) return 0;
    if (pattern.empty()) return start == 0 ? 1 : start;
    // A start outside the text arrives as npos. It is not below the text's size, so FindWildcard's
    // loop does not run and the answer is 0.
    return static_cast<int32_t>(PositionOf(text, FindWildcard<Char>(text, pattern, SearchStart(text, start))));
}

template <typename Char>
View<Char> DoStrSubWild(Text<Char> text, Text<Char> pattern, int32_t start) {
    const size_t from = SearchStart(text, start);
    if (from == npos) return {};
    // The pattern has to match right at the start position; nothing is searched for. Without a
    // match the length is 0 and so the result is empty.
    return text.substr(from, MatchWildcard<Char>(text.substr(from), pattern));
}

/// In units: a double-byte character counts twice.
template <typename Char>
size_t DoStrLenWild(Text<Char> text, Text<Char> pattern, int32_t start) {
    return DoStrSubWild(text, pattern, start).size();
}

}  // namespace

BUILTIN(StrCnt, Quiet(ByUnicodeOnNT<TWINS(DoStrCnt)>));
BUILTIN(StrIndex, Quiet(ByUnicode<TWINS(DoStrIndex, LetterCase::Match)>));
BUILTIN(StrIndexNc, Quiet(ByUnicodeOnNT<TWINS(DoStrIndex, LetterCase::Ignore)>));
BUILTIN(StrIndexWild, Quiet(ByUnicode<TWINS(DoStrIndexWild)>));
BUILTIN(StrLenWild, Quiet(ByUnicode<TWINS(DoStrLenWild)>));
BUILTIN(StrScan, Quiet(ByUnicode<TWINS(DoStrScan)>));
BUILTIN(StrSub, Quiet(ByUnicode<TWINS(DoStrSub)>));
BUILTIN(StrSubWild, Quiet(ByUnicode<TWINS(DoStrSubWild)>));

}  // namespace zor
