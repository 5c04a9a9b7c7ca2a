// The built-ins that fill a text up: to a fixed width, or to the place where another text goes in.
#include "base/text_search.h"
#include "engine/builtin.h"
#include "library/messages.h"
#include "library/text_builder.h"

namespace zor {
namespace {

enum class Align { Left, Right };

// The callers divide by the pad's size or character count, so replacing an empty pad with one
// blank also keeps those divisors above zero.
template <typename Char>
View<Char> PadOrBlank(View<Char> pad) {
    return pad.empty() ? LITERAL(Char, " ") : pad;
}

// `padUnits` counts units, not characters, and the caller must choose it so that it ends between
// two characters. On either side of the text the pad begins with its own first character.
template <typename Char>
Value Padded(InterpreterContext& context, View<Char> text, Align align, View<Char> pad, uint64_t padUnits) {
    TextBuilder<Char> result(context, text.size() + padUnits);
    if (align == Align::Left) return result.Append(text).Repeat(pad, padUnits).Finish();
    return result.Repeat(pad, padUnits).Append(text).Finish();
}

// The width is in characters. Left keeps the start of the text and fills up behind it; Right keeps
// the end and fills up in front. "abc" with the pad "xy" and width 8 has a gap of 5, so Left gives
// "abcxyxyx" and Right gives "xyxyxabc".
template <typename Char, Align Side>
Value DoStrFix(InterpreterContext& context, Text<Char> text, Text<Char> padText, int32_t length) {
    if (length < 0) return context.Fail(Error::BadFixedLength);
    const size_t width = length, count = CountChars(text);
    if (count >= width) {
        // A text of exactly the right width comes through here whole. For a longer one Right skips
        // the surplus at the front: "abcdef" at width 4 skips 2 characters and leaves "cdef".
        return Joined<Char>(context, {Side == Align::Left ? text.substr(0, SkipChars(text, width))
                                                          : text.substr(SkipChars(text, count - width))});
    }

    const View<Char> pad = PadOrBlank(padText);
    const size_t gap = width - count, padCount = CountChars(pad);
    // Whole repetitions are converted from characters to units, then the first few characters of
    // one more are added, so a double-byte character in the pad is not split. The product is
    // formed in 64 bits, so it cannot wrap before TextBuilder judges the length.
    return Padded(context, text, Side, pad, uint64_t{gap / padCount} * pad.size() + SkipChars(pad, gap % padCount));
}

/// The result is one byte short where the width would split a double-byte character.
template <typename Char, Align Side>
Value DoStrFixBytes(InterpreterContext& context, Text<Char> text, Text<Char> padText, int32_t bytes) {
    // In the wide form a width that is no multiple of the character size is refused: 5 bytes
    // cannot hold whole wchar_t units.
    if (bytes < 0 || bytes % sizeof(Char) != 0) return context.Fail(Error::BadFixedLength);
    const size_t width = bytes / sizeof(Char);
    if (text.size() >= width) {
        return Joined<Char>(
            context, {Side == Align::Left ? Cut(text, width) : text.substr(CharStartFrom(text, text.size() - width))});
    }

    const View<Char> pad = PadOrBlank(padText);
    const size_t gap = width - text.size(), rest = gap % pad.size();
    // Whole repetitions of the pad end between characters, so only the incomplete last one has to
    // go through Cut. With a pad of one double-byte character and a gap of 5, the rest is 1, Cut
    // leaves nothing of it and 4 bytes are filled.
    return Padded(context, text, Side, pad, gap - rest + Cut(pad, rest).size());
}

template <typename Char>
Value DoStrFill(InterpreterContext& context, Text<Char> fill, int32_t length) {
    // Filling is fixing an empty text to a width. A negative length is raised to 0 first, so it
    // gives an empty text where StrFix would fail.
    return DoStrFix<Char, Align::Left>(context, {}, fill, std::max(length, 0));
}

enum class Splice { Insert, Overlay };

/// StrInsert's `start` is the number of units before the new text; StrOverlay's is that text's position.
template <Splice How>
Value DoStrSplice(InterpreterContext& context, Text<wchar_t> base, Text<wchar_t> added,
                  std::optional<Text<wchar_t>> padText, std::optional<int32_t> start, std::optional<int32_t> length) {
    constexpr int32_t kAtEnd = -1, kFirst = How == Splice::Insert ? 0 : 1;
    if (!Platform.IsWinNT) return context.Fail(Error::NotInThisWindowsVersion);
    if (start && *start < kFirst && *start != kAtEnd) return context.Fail(Error::BadStart);
    if (length && *length < 0) return context.Fail(Error::BadLength);

    // Both kinds of start become the number of units before the new text: 2 for StrInsert and 3
    // for StrOverlay both give 2. It may exceed the length of `base`.
    const size_t headWidth = start == kAtEnd ? base.size() : start.value_or(kFirst) - kFirst;
    const size_t addedWidth = length ? *length : added.size();
    const std::wstring_view pad = PadOrBlank(padText.value_or(L""));
    const std::wstring_view head = base.substr(0, headWidth), middle = added.substr(0, addedWidth);
    // Inserting resumes where the head stopped, overlaying first skips the units that were
    // covered. With "abcdef", "XY" and a head of 2 units, the first gives "abXYcdef" and the
    // second "abXYef". The minimum is needed because substr throws when it starts beyond the end.
    const std::wstring_view tail =
        base.substr(std::min(base.size(), How == Splice::Insert ? headWidth : headWidth + addedWidth));

    TextBuilder<wchar_t> result(context, uint64_t{headWidth} + addedWidth + tail.size());
    // The head is shorter than its width only if the start lies beyond the end of `base`, and the
    // pad then bridges the gap: "X" inserted into "ab" at 4 with the pad "." gives "ab..X".
    result.Append(head).Repeat(pad, headWidth - head.size());
    result.Append(middle).Repeat(pad, addedWidth - middle.size());
    return result.Append(tail).Finish();
}

}  // namespace

BUILTIN(StrFill, Quiet(ByUnicode<TWINS(DoStrFill)>));
BUILTIN(StrFix, Quiet(ByUnicode<TWINS(DoStrFix, Align::Left)>));
BUILTIN(StrFixBytes, Quiet(ByUnicode<TWINS(DoStrFixBytes, Align::Left)>));
BUILTIN(StrFixBytesL, Quiet(ByUnicode<TWINS(DoStrFixBytes, Align::Right)>));
BUILTIN(StrFixChars, Quiet(ByUnicode<TWINS(DoStrFix, Align::Left)>));
BUILTIN(StrFixCharsL, Quiet(ByUnicode<TWINS(DoStrFix, Align::Right)>));
BUILTIN(StrFixLeft, Quiet(ByUnicode<TWINS(DoStrFix, Align::Right)>));
BUILTIN(StrInsert, Quiet(Bind<DoStrSplice<Splice::Insert>>));
BUILTIN(StrOverlay, Quiet(Bind<DoStrSplice<Splice::Overlay>>));

}  // namespace zor
