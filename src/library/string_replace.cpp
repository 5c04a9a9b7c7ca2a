// Replacing parts and characters of a text. Each built-in counts first, to know its result's length.
#include "base/text_search.h"
#include "engine/builtin.h"
#include "library/messages.h"
#include "library/text_builder.h"

namespace zor {
namespace {

template <typename Char>
Value DoStrReplace(InterpreterContext& context, Text<Char> text, Text<Char> old, Text<Char> replacement) {
    const uint64_t count = CountSubstrings(text, old);
    // The length holds only as long as CountSubstrings finds the same occurrences as the loop
    // below. Replacing "-" by "++" in "a-b-c" gives 5 - 2 * 1 + 2 * 2 = 7 units.
    TextBuilder<Char> result(context, text.size() - count * old.size() + count * replacement.size());
    size_t from = 0;
    // The search goes on behind the old text, so occurrences do not overlap and the replacement is
    // not searched itself: "aa" replaced by "b" turns "aaa" into "ba".
    for (size_t at; (at = FindSubstring(text, old, from)) != npos; from = at + old.size())
        result.Append(text.substr(from, at - from)).Append(replacement);
    return result.Append(text.substr(from)).Finish();
}

enum class CleanMode : int32_t { Listed = 1, Unlisted = 2 };

template <typename Char>
Value DoStrClean(InterpreterContext& context, Text<Char> text, Text<Char> characters, Text<Char> replacement,
                 int32_t matchCase, CleanMode mode) {
    if (matchCase != 0 && matchCase != 1) return context.Fail(Error::BadCleanMatchCase);
    // The mode is a number from the script in the guise of an enum, so it can hold values that
    // have no name.
    if (mode != CleanMode::Listed && mode != CleanMode::Unlisted) return context.Fail(Error::BadCleanMode);

    CharacterSet<Char> listed(characters, matchCase ? LetterCase::Match : LetterCase::Ignore);
    // Both passes use this one walk, so the units that are counted and the pieces that are
    // appended come from the same decisions.
    const auto forEachPiece = [&](auto take) {
        for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
            const View<Char> character = CharAt(text, at);
            // Listed replaces the characters in the list, Unlisted all others. With the list "12"
            // and an empty replacement, "a1b2" becomes "ab" in the first mode and "12" in the
            // second.
            take(listed.Contains(character) == (mode == CleanMode::Listed) ? View<Char>(replacement) : character);
        }
    };

    uint64_t units = 0;
    forEachPiece([&](View<Char> piece) { units += piece.size(); });
    TextBuilder<Char> result(context, units);
    forEachPiece([&](View<Char> piece) { result.Append(piece); });
    return result.Finish();
}

}  // namespace

BUILTIN(StrClean, Quiet(ByUnicodeOnNT<TWINS(DoStrClean)>));
BUILTIN(StrReplace, Quiet(ByUnicode<TWINS(DoStrReplace)>));

}  // namespace zor
