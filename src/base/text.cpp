#include "base/text.h"

#include <cstdarg>
#include <cstdio>

#include "base/platform.h"

namespace zor {
namespace {

constexpr wchar_t kFirstNonAscii = 0x80;

/// Maps a whole text through a table, or through the system where the table cannot know the characters.
template <typename Char>
String<Char> MapCase(View<Char> text, const std::array<char, 256>& table, DWORD(WINAPI* mapBuffer)(Char*, DWORD)) {
    String<Char> mapped(text);
    if (kIsWide<Char> || Characters.HasLeadBytes) {
        mapBuffer(mapped.data(), static_cast<DWORD>(mapped.size()));
    } else {
        for (Char& c : mapped) c = table[static_cast<uint8_t>(c)];
    }
    return mapped;
}

bool IsUsableCodePage(UINT codePage) {
    return WideCharToMultiByte(codePage, 0, L"", -1, nullptr, 0, nullptr, nullptr) > 0;
}

}  // namespace

void InitCharacterTable() {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool lead = IsDBCSLeadByte(static_cast<BYTE>(byte));
        Characters.Lead[byte] = lead;
        Characters.HasLeadBytes |= lead;
        Characters.Alpha[byte] = IsCharAlphaA(c);
        Characters.Alphanumeric[byte] = IsCharAlphaNumericA(c);
        Characters.Lower[byte] = Characters.Upper[byte] = c;
        if (lead) continue;
        CharLowerBuffA(&Characters.Lower[byte], 1);
        CharUpperBuffA(&Characters.Upper[byte], 1);
    }
}

wchar_t ToLower(wchar_t c) {
    if (c < kFirstNonAscii) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    CharLowerBuffW(&c, 1);
    return c;
}

wchar_t ToUpper(wchar_t c) {
    if (c < kFirstNonAscii) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    CharUpperBuffW(&c, 1);
    return c;
}

std::string LowerCased(std::string_view text) {
    return MapCase(text, Characters.Lower, CharLowerBuffA);
}

std::wstring LowerCased(std::wstring_view text) {
    return MapCase(text, Characters.Lower, CharLowerBuffW);
}

std::string UpperCased(std::string_view text) {
    return MapCase(text, Characters.Upper, CharUpperBuffA);
}

std::wstring UpperCased(std::wstring_view text) {
    return MapCase(text, Characters.Upper, CharUpperBuffW);
}

std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string ToAnsi(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    std::string ansi(WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
    return ansi;
}

int CompareStrings(Text<char> a, Text<char> b, UINT) {
    return a == b ? 0 : lstrcmpA(a.c_str(), b.c_str());
}

int CompareStrings(Text<wchar_t> a, Text<wchar_t> b, UINT codePage) {
    if (Platform.IsWinNT) return lstrcmpW(a.c_str(), b.c_str());
    if (!IsUsableCodePage(codePage)) return a.compare(b);
    return CompareStrings(ToAnsi(a, codePage), ToAnsi(b, codePage));
}

int CompareStringsNoCase(Text<char> a, Text<char> b, UINT) {
    return a == b ? 0 : lstrcmpiA(a.c_str(), b.c_str());
}

int CompareStringsNoCase(Text<wchar_t> a, Text<wchar_t> b, UINT codePage) {
    if (Platform.IsWinNT) return lstrcmpiW(a.c_str(), b.c_str());
    if (!IsUsableCodePage(codePage)) return _wcsicmp(a.c_str(), b.c_str());
    return CompareStringsNoCase(ToAnsi(a, codePage), ToAnsi(b, codePage));
}

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);

    std::string text(std::max(length, 0), '\0');
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace zor
