#include "system/launch/registrations.h"

#include <vector>

#include "base/owners.h"
#include "base/paths.h"
#include "base/system_limits.h"
#include "system/launch/same_program.h"

namespace zor {
namespace {

// A value that does not fit counts as missing.
constexpr size_t kSearchPathCharacters = 200;
constexpr size_t kFileTypeBytes = 200, kOpenCommandBytes = 2050;

template <typename Char>
OwnedKey OpenAppPathsKey(View<Char> program) {
    const auto open = [](const String<Char>& name) {
        const auto path = LITERAL(Char, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + name;
        HKEY key = nullptr;
        const LONG result =
            ForChar<Char>(RegOpenKeyExA, RegOpenKeyExW)(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key);
        return OwnedKey(result == ERROR_SUCCESS ? key : nullptr);
    };

    const PathParts<Char> parts = SplitPath(program);
    // A key's name has at most 255 characters, so a longer name has no entry.
    if (parts.Base.empty() || !FitsLimit(parts.Name, kMaxRegistryKeyName)) return {};
    if (!parts.Extension.empty()) return open(UpperCased(parts.Name));
    OwnedKey key = open(UpperCased(parts.Base));
    return key ? std::move(key) : open(UpperCased(parts.Base) + LITERAL(Char, ".EXE"));
}

template <typename Char>
String<Char> Expanded(const String<Char>& text) {
    const auto expand = ForChar<Char>(ExpandEnvironmentStringsA, ExpandEnvironmentStringsW);
    Char scratch[2];
    String<Char> result(expand(text.c_str(), scratch, std::size(scratch)) + 1, 0);
    expand(text.c_str(), result.data(), result.size());
    return result.c_str();
}

/// Nothing for a value that is missing, empty or too long.
template <typename Char>
std::optional<String<Char>> ReadText(const OwnedKey& key, const Char* name, size_t characters) {
    String<Char> buffer(characters, 0);
    DWORD type = REG_NONE, size = characters * sizeof(Char);
    if (!key || ForChar<Char>(RegQueryValueExA, RegQueryValueExW)(
                    key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;

    const String<Char> text = buffer.c_str();
    if (text.empty()) return std::nullopt;
    return type == REG_EXPAND_SZ ? Expanded(text) : text;
}

/// The default value of a key under HKEY_CLASSES_ROOT.
template <typename Char>
std::optional<String<Char>> ReadClass(const String<Char>& key, size_t bytes) {
    String<Char> buffer(bytes / sizeof(Char), 0);
    LONG size = bytes;
    if (ForChar<Char>(RegQueryValueA, RegQueryValueW)(HKEY_CLASSES_ROOT, key.c_str(), buffer.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return buffer.c_str();
}

/// For each word, the text from its start on.
template <typename Char>
std::vector<View<Char>> WordTails(View<Char> text) {
    std::vector<View<Char>> tails;
    for (size_t at = 0; (at = text.find_first_not_of(' ', at)) != npos; at = EndOfWord(text, at))
        tails.push_back(text.substr(at));
    return tails;
}

}  // namespace

template <typename Char>
std::optional<String<Char>> LookupAppPath(Text<Char> program) {
    auto registered = ReadText<Char>(OpenAppPathsKey<Char>(program), nullptr, MAX_PATH);
    if (registered && !SplitPath<Char>(program).Folder.empty()) return program.str();
    return registered;
}

template <typename Char>
std::optional<String<Char>> LookupAppSearchPath(Text<Char> program) {
    const OwnedKey key = OpenAppPathsKey<Char>(program);
    if (!SplitPath<Char>(program).Folder.empty()) {
        const auto registered = ReadText<Char>(key, nullptr, MAX_PATH);
        if (!registered || !IsSameProgramPath<Char>(program, *registered)) return std::nullopt;
    }
    return ReadText<Char>(key, LITERAL(Char, "Path"), kSearchPathCharacters);
}

template <typename Char>
std::optional<String<Char>> GetOpenCommand(const String<Char>& extension) {
    const auto type = ReadClass(extension, kFileTypeBytes);
    if (!type) return std::nullopt;
    for (const String<Char>& key : {*type, extension}) {
        if (key.empty()) continue;
        auto command = ReadClass(key + LITERAL(Char, "\\shell\\open\\command"), kOpenCommandBytes);
        if (command && !command->empty()) return command;
    }
    return std::nullopt;
}

template <typename Char>
String<Char> ExpandOpenCommand(View<Char> pattern, View<Char> file, View<Char> parameters) {
    const std::vector<View<Char>> tails = WordTails(parameters);
    const auto fromWord = [&](size_t index) { return index < tails.size() ? tails[index] : View<Char>(); };

    String<Char> result;
    size_t nextWord = npos;
    for (size_t at = 0; at < pattern.size(); ++at) {
        const Char code = pattern[at] == '%' && at + 1 < pattern.size() ? pattern[at + 1] : 0;
        if (code >= '1' && code <= '9') {
            nextWord = code - '1';
            const View<Char> tail = fromWord(nextWord - 1);
            result += code == '1' ? file : tail.substr(0, EndOfWord(tail));
        } else if (code == '*') {
            result += fromWord(std::exchange(nextWord, npos));
        } else if (code == '%') {
            result.append(2, code);
        } else {
            result += pattern[at];
            continue;
        }
        ++at;
    }
    return result;
}

template std::optional<std::string> LookupAppPath(Text<char>);
template std::optional<std::wstring> LookupAppPath(Text<wchar_t>);
template std::optional<std::string> LookupAppSearchPath(Text<char>);
template std::optional<std::wstring> LookupAppSearchPath(Text<wchar_t>);
template std::optional<std::string> GetOpenCommand(const std::string&);
template std::optional<std::wstring> GetOpenCommand(const std::wstring&);
template std::string ExpandOpenCommand(View<char>, View<char>, View<char>);
template std::wstring ExpandOpenCommand(View<wchar_t>, View<wchar_t>, View<wchar_t>);

}  // namespace zor
