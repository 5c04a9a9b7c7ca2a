// Measuring, comparing and trimming texts, and changing their case.
#include "engine/builtin.h"

namespace zor {
namespace {

// Counts characters, not units, for both StrLen and StrCharCount, so a double-byte character
// counts once.
template <typename Char>
size_t DoStrLen(Text<Char> text) {
    return CountChars(text);
}

// The result is a view into the argument and not a new text, so it must be used while the
// argument's text is still there.
template <typename Char>
View<Char> DoStrTrim(Text<Char> text) {
    return Trim(text);
}

template <typename Char>
String<Char> DoStrLower(Text<Char> text) {
    return LowerCased(text);
}

template <typename Char>
String<Char> DoStrUpper(Text<Char> text) {
    return UpperCased(text);
}

template <typename Char>
int32_t DoStrCmp(InterpreterContext& context, Text<Char> a, Text<Char> b) {
    // Only the sign of the comparison is passed on: a difference of 7 becomes 1 and one of -7
    // becomes -1, so scripts can test for exactly these values.
    return std::clamp(CompareStrings(a, b, context.Settings.ContextCodePage), -1, 1);
}

template <typename Char>
int32_t DoStrICmp(InterpreterContext& context, Text<Char> a, Text<Char> b) {
    return std::clamp(CompareStringsNoCase(a, b, context.Settings.ContextCodePage), -1, 1);
}

}  // namespace

BUILTIN(StrCharCount, Quiet(ByUnicode<TWINS(DoStrLen)>));
BUILTIN(StrCmp, Quiet(ByUnicode<TWINS(DoStrCmp)>));
BUILTIN(StrICmp, Quiet(ByUnicode<TWINS(DoStrICmp)>));
BUILTIN(StrLen, Quiet(ByUnicode<TWINS(DoStrLen)>));
BUILTIN(StrLower, Quiet(ByUnicodeOnNT<TWINS(DoStrLower)>));
BUILTIN(StrTrim, Quiet(ByUnicode<TWINS(DoStrTrim)>));
BUILTIN(StrUpper, Quiet(ByUnicodeOnNT<TWINS(DoStrUpper)>));

}  // namespace zor
