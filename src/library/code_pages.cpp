// Characters as numbers: code pages, hexadecimal texts, byte counts and character classes.
#include "engine/builtin.h"
#include "engine/errors.h"
#include "library/messages.h"
#include "library/text_builder.h"

namespace zor {
namespace {

constexpr int kHexRadix = 16;
constexpr size_t kDigitsPerByte = 2;

UINT DoChrGetCodePage(InterpreterContext& context, int32_t which) {
    enum { kInterpreter, kSystem, kUser };
    if (which == kInterpreter) return context.Settings.ContextCodePage;
    if (which != kSystem && which != kUser) return context.Fail(Error::BadRequestNumber);

    char digits[16];
    const LCID locale = which == kSystem ? LOCALE_SYSTEM_DEFAULT : LOCALE_USER_DEFAULT;
    if (!GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits))
        return context.Fail(Error::CodePageUnknown);
    return TextToInt<char>(digits);
}

/// Any number is taken; with one that the system does not know, the conversions fail.
UINT DoChrSetCodePage(InterpreterContext& context, UINT codePage) {
    return std::exchange(context.Settings.ContextCodePage, codePage);
}

View<wchar_t> DoChrStringToUnicode(Text<wchar_t> text) {
    return text;
}

std::string DoChrUnicodeToString(InterpreterContext& context, Text<wchar_t> text) {
    std::string converted = ToAnsi(text, context.Settings.ContextCodePage);
    if (converted.empty() && !text.empty()) return context.Fail(Error::NotConvertibleToString);
    return converted;
}

/// The bytes as they lie in memory, so the low one of a UTF-16 unit first.
template <typename Char>
Value DoTextToHex(InterpreterContext& context, Text<Char> text) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const auto bytes = std::as_bytes(std::span(text));
    TextBuilder<char> result(context, uint64_t{bytes.size()} * kDigitsPerByte);
    for (const std::byte byte : bytes) {
        const auto number = std::to_integer<size_t>(byte);
        result.Append(kDigits.substr(number / kHexRadix, 1)).Append(kDigits.substr(number % kHexRadix, 1));
    }
    return result.Finish();
}

/// A zero unit ends the text.
template <typename Char>
String<Char> DoHexToText(InterpreterContext& context, Text<char> hex) {
    constexpr size_t kDigitsPerUnit = kDigitsPerByte * sizeof(Char);
    if (hex.size() % kDigitsPerUnit != 0) return context.Fail(Error::BadHexText);

    String<Char> text(hex.size() / kDigitsPerUnit, Char{});
    std::string_view rest = hex;
    for (std::byte& byte : std::as_writable_bytes(std::span(text))) {
        const auto number = TextToIntRadix(rest.substr(0, kDigitsPerByte), kHexRadix);
        if (!number) return context.Fail(Error::BadHexText);
        byte = static_cast<std::byte>(*number);
        rest.remove_prefix(kDigitsPerByte);
    }
    return text.c_str();
}

int32_t DoChar2Num(Text<char> text) {
    const char* const bytes = text.c_str();
    return IsLeadByte(bytes[0]) ? MAKEWORD(bytes[1], bytes[0]) : static_cast<uint8_t>(bytes[0]);
}

std::string DoNum2Char(int32_t number) {
    const auto high = static_cast<char>(HIBYTE(number)), low = static_cast<char>(LOBYTE(number));
    return IsLeadByte(high) ? std::string{high, low} : std::string{low};
}

template <typename Char>
size_t BytesAs(InterpreterContext& context, Value& text) {
    return RequireText<Char>(context, text) ? text.AsText<Char>().size() * sizeof(Char) : 0;
}

template <typename Char>
size_t DoStrByteCount(InterpreterContext& context, Value& text, int32_t mode) {
    enum { kAsItIs = -1, kAsAnsi, kAsUnicode };
    switch (mode) {
        case kAsItIs: return BytesAs<Char>(context, text);
        case kAsAnsi: return BytesAs<char>(context, text);
        case kAsUnicode: return BytesAs<wchar_t>(context, text);
        default: return context.Fail(Error::BadRequestNumber);
    }
}

template <typename Char>
std::string ClassNames(InterpreterContext& context, View<Char> number) {
    constexpr std::pair<uint32_t, std::string_view> kNames[] = {
        {C1_UPPER, "Upper"}, {C1_LOWER, "Lower"}, {C1_DIGIT, "Digit"},  {C1_SPACE, "Space"}, {C1_PUNCT, "Punct"},
        {C1_CNTRL, "Cntrl"}, {C1_BLANK, "Blank"}, {C1_XDIGIT, "HexDg"}, {C1_ALPHA, "Alpha"},
    };
    if (!IsIntegerText(number)) return context.Fail(Error::InvalidValue);
    const uint32_t classes = TextToInt(number);

    std::string names;
    for (const auto& [bit, name] : kNames) {
        if (classes & bit) names.append(name).append(" ");
    }
    // The Windows 95 family does not report this class.
    if (kIsWide<Char> && !(classes & C1_DEFINED)) names += "Undef";
    return std::string(TrimRight<char>(names));
}

bool GetClasses(Text<char> text, WORD* classes) {
    return GetStringTypeA(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, text.c_str(), static_cast<int>(text.size()), classes);
}

bool GetClasses(Text<wchar_t> text, WORD* classes) {
    return GetStringTypeW(CT_CTYPE1, text.c_str(), static_cast<int>(text.size()), classes);
}

template <typename Char>
std::string DoStrTypeInfo(InterpreterContext& context, Text<Char> text, int32_t request) {
    enum { kNames = -1, kOfEvery, kOfAny };
    if (request == kNames) return ClassNames(context, text);
    if (request != kOfEvery && request != kOfAny) return context.Fail(Error::BadFlags);
    if (text.empty()) return "0";

    std::vector<WORD> classes(text.size());
    if (!GetClasses(text, classes.data())) {
        RecordApiError(context, GetLastError(), ForChar<Char>("GetStringTypeA", "GetStringTypeW"));
        return context.Fail(Error::FunctionFailed);
    }
    classes.resize(CountChars(text));

    WORD combined = classes[0];
    for (const WORD bits : classes) combined = request == kOfEvery ? combined & bits : combined | bits;
    return IntToText(combined);
}

}  // namespace

BUILTIN(Char2Num, Quiet(Bind<DoChar2Num>));
BUILTIN(ChrGetCodePage, Quiet(Bind<DoChrGetCodePage>));
BUILTIN(ChrHexToString, Quiet(Bind<DoHexToText<char>>));
BUILTIN(ChrHexToUnicode, Quiet(Bind<DoHexToText<wchar_t>>));
BUILTIN(ChrSetCodePage, Quiet(Bind<DoChrSetCodePage>));
BUILTIN(ChrStringToHex, Quiet(Bind<DoTextToHex<char>>));
BUILTIN(ChrStringToUnicode, Quiet(Bind<DoChrStringToUnicode>));
BUILTIN(ChrUnicodeToHex, Quiet(Bind<DoTextToHex<wchar_t>>));
BUILTIN(ChrUnicodeToString, Quiet(Bind<DoChrUnicodeToString>));
BUILTIN(Num2Char, Quiet(Bind<DoNum2Char>));
BUILTIN(StrByteCount, Quiet(ByUnicode<TWINS(DoStrByteCount)>));
BUILTIN(StrTypeInfo, Quiet(ByPlatform<TWINS(DoStrTypeInfo)>));

}  // namespace zor
