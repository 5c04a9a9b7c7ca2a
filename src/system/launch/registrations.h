// What the registry knows about programs and file types, and the command lines that follow from it.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// The path of a program that is registered under App Paths. One that is named with a drive or a folder keeps
/// its own.
template <typename Char>
std::optional<String<Char>> LookupAppPath(Text<Char> program);

/// The folders that the program's registration wants in front of PATH.
template <typename Char>
std::optional<String<Char>> LookupAppSearchPath(Text<Char> program);

/// The command that opens files with this extension, which includes its dot.
template <typename Char>
std::optional<String<Char>> GetOpenCommand(const String<Char>& extension);

/// Fills in %1 (the file), %2 to %9 (words of the parameters) and %* (the words after the last one used).
template <typename Char>
String<Char> ExpandOpenCommand(View<Char> pattern, View<Char> file, View<Char> parameters);

/// The end of the word at `start`: the next blank outside double quotes, or the end of the text.
template <typename Char>
size_t EndOfWord(View<Char> text, size_t start = 0) {
    bool quoted = false;
    for (; start < text.size() && (quoted || text[start] != ' '); ++start) quoted ^= text[start] == '"';
    return start;
}

}  // namespace zor
