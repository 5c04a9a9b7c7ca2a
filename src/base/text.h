// Text by character type. `char` is text in the system's ANSI code page, where a lead byte and its
// trail byte are one character; `wchar_t` is UTF-16, where every code unit counts as a character.
// Code that exists for both is one template over `Char`.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zor {

template <typename Char>
using String = std::basic_string<Char>;
template <typename Char>
using View = std::basic_string_view<Char>;

/// A view that is followed by a terminator, so that it can go to a system function as it is.
template <typename Char>
class Text : public View<Char> {
public:
    constexpr Text() : View<Char>(kEmpty, 0) {}
    /// A null pointer is the empty text.
    constexpr Text(const Char* text) : View<Char>(text ? text : kEmpty) {}
    Text(const String<Char>& text) : View<Char>(text) {}

    constexpr const Char* c_str() const { return this->data(); }
    String<Char> str() const { return String<Char>(*this); }
    void remove_suffix(size_t) = delete;

private:
    static constexpr Char kEmpty[1] = {};
};

constexpr size_t npos = std::string_view::npos;

template <typename Char>
constexpr bool kIsWide = std::is_same_v<Char, wchar_t>;

/// Picks the ANSI or the wide form of anything: `ForChar<Char>(CopyFileA, CopyFileW)(from, to, FALSE)`.
template <typename Char, typename Ansi, typename Wide>
constexpr auto ForChar([[maybe_unused]] Ansi ansi, [[maybe_unused]] Wide wide) {
    if constexpr (kIsWide<Char>) {
        return wide;
    } else {
        return ansi;
    }
}

/// The same for types: `TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW>`.
template <typename Char, typename Ansi, typename Wide>
using TypeForChar = std::conditional_t<kIsWide<Char>, Wide, Ansi>;

/// A string literal in the character type `Char`.
#define LITERAL(Char, text) ::zor::ForChar<Char>(text, L##text)

// Characters. The system's answers for all 256 bytes are asked once, because each call is slow.

struct CharacterTable {
    std::array<char, 256> Lower, Upper;
    std::array<bool, 256> Alpha, Alphanumeric, Lead;
    bool HasLeadBytes;
};
inline CharacterTable Characters;
void InitCharacterTable();

inline bool IsAlpha(char c) {
    return Characters.Alpha[static_cast<uint8_t>(c)];
}
inline bool IsAlphanumeric(char c) {
    return Characters.Alphanumeric[static_cast<uint8_t>(c)];
}
inline bool IsLeadByte(char c) {
    return Characters.Lead[static_cast<uint8_t>(c)];
}
inline char ToLower(char c) {
    return Characters.Lower[static_cast<uint8_t>(c)];
}
inline char ToUpper(char c) {
    return Characters.Upper[static_cast<uint8_t>(c)];
}
wchar_t ToLower(wchar_t c);
wchar_t ToUpper(wchar_t c);

template <typename Char>
constexpr bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

/// A blank or a TAB.
template <typename Char>
constexpr bool IsBlank(Char c) {
    return c == ' ' || c == '\t';
}

/// One of the three characters that can enclose a string.
template <typename Char>
constexpr bool IsQuote(Char c) {
    return c == '"' || c == '\'' || c == '`';
}

// Stepping and searching. Positions are indices of units, npos when there is none.

/// True when every character of this type is one unit long.
template <typename Char>
bool IsFixedWidth() {
    return kIsWide<Char> || !Characters.HasLeadBytes;
}

/// The units of the character at `position`: 2 for a double-byte character, else 1.
template <typename Char>
size_t CharLength([[maybe_unused]] View<Char> text, [[maybe_unused]] size_t position) {
    if constexpr (!kIsWide<Char>) {
        if (position + 1 < text.size() && IsLeadByte(text[position])) return 2;
    }
    return 1;
}

template <typename Char>
size_t CountChars(View<Char> text) {
    if (IsFixedWidth<Char>()) return text.size();
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += CharLength(text, at)) ++count;
    return count;
}

/// The position after the first `count` characters, or the end of a shorter text.
template <typename Char>
size_t SkipChars(View<Char> text, size_t count) {
    if (IsFixedWidth<Char>()) return std::min(count, text.size());
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count) at += CharLength(text, at);
    return at;
}

/// The first character from `from` on that begins with `unit`; a trail byte never matches.
template <typename Char>
size_t FindChar(View<Char> text, std::type_identity_t<Char> unit, size_t from = 0) {
    if (IsFixedWidth<Char>()) return text.find(unit, from);
    for (size_t at = from; at < text.size(); at += CharLength(text, at)) {
        if (text[at] == unit) return at;
    }
    return npos;
}

/// The last character whose first unit satisfies `matches`.
template <typename Char, typename Predicate>
size_t FindLastCharIf(View<Char> text, Predicate matches) {
    size_t found = npos;
    for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
        if (matches(text[at])) found = at;
    }
    return found;
}

template <typename Char>
size_t FindLastChar(View<Char> text, std::type_identity_t<Char> unit) {
    return FindLastCharIf(text, [unit](Char c) { return c == unit; });
}

/// The first unit of the last character; 0 for an empty text.
template <typename Char>
Char LastChar(View<Char> text) {
    return text.empty() ? Char{} : text[FindLastCharIf(text, [](Char) { return true; })];
}

template <typename Char>
size_t LastSlash(View<Char> path) {
    return FindLastCharIf(path, [](Char c) { return c == '\\' || c == '/'; });
}

template <typename Char>
size_t LastPathDelim(View<Char> path) {
    return FindLastCharIf(path, [](Char c) { return c == '\\' || c == '/' || c == ':'; });
}

/// The longest beginning of at most `units` units that does not split a character.
template <typename Char>
View<Char> Cut(View<Char> text, size_t units) {
    if (text.size() <= units || IsFixedWidth<Char>()) return text.substr(0, units);
    size_t end = 0;
    while (end + CharLength(text, end) <= units) end += CharLength(text, end);
    return text.substr(0, end);
}

/// Copies into a buffer of `size` units, cutting and always terminating. Gives the units copied.
template <typename Char>
size_t XStrCopy(Char* destination, std::type_identity_t<View<Char>> source, size_t size) {
    if (!destination || size == 0) return 0;
    const size_t length = Cut(source, size - 1).copy(destination, size - 1);
    destination[length] = 0;
    return length;
}

/// The text in a buffer that need not be terminated.
template <typename Char>
View<Char> UpToTerminator(const Char* buffer, size_t size) {
    const View<Char> whole(buffer, size);
    return whole.substr(0, whole.find(Char{}));
}

template <typename Char>
View<Char> TrimLeft(View<Char> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

template <typename Char>
View<Char> TrimRight(View<Char> text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

template <typename Char>
View<Char> Trim(View<Char> text) {
    return TrimLeft(TrimRight(text));
}

// Case.

std::string LowerCased(std::string_view text);
std::wstring LowerCased(std::wstring_view text);
std::string UpperCased(std::string_view text);
std::wstring UpperCased(std::wstring_view text);

/// Unit by unit, without regard to case. For names and keywords; not a linguistic comparison.
template <typename Char>
bool EqualNoCase(View<Char> a, std::type_identity_t<View<Char>> b) {
    return std::ranges::equal(a, b, [](Char x, Char y) { return ToLower(x) == ToLower(y); });
}

template <typename Char>
bool StartsWithNoCase(View<Char> text, std::type_identity_t<View<Char>> prefix) {
    return EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Conversion and formatting.

std::wstring ToWide(std::string_view text, UINT codePage = CP_ACP);
std::string ToAnsi(std::wstring_view text, UINT codePage = CP_ACP);

/// The text in the character type `Char`, converted only if it is in the other.
template <typename Char, typename From>
String<Char> Convert(View<From> text, [[maybe_unused]] UINT codePage = CP_ACP) {
    if constexpr (std::is_same_v<Char, From>) {
        return String<Char>(text);
    } else if constexpr (kIsWide<Char>) {
        return ToWide(text, codePage);
    } else {
        return ToAnsi(text, codePage);
    }
}

/// The linguistic order of the user's locale: negative, 0 or positive. Off the NT family UTF-16 texts
/// are compared in `codePage`.
int CompareStrings(Text<char> a, Text<char> b, UINT codePage = CP_ACP);
int CompareStrings(Text<wchar_t> a, Text<wchar_t> b, UINT codePage = CP_ACP);
int CompareStringsNoCase(Text<char> a, Text<char> b, UINT codePage = CP_ACP);
int CompareStringsNoCase(Text<wchar_t> a, Text<wchar_t> b, UINT codePage = CP_ACP);

/// printf into a string. The format is always a literal, never text from outside.
[[gnu::format(gnu_printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace zor
