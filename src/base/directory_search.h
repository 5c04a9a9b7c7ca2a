// The system's directory search, for either character type.
#pragma once

#include <optional>

#include "base/file_io.h"

namespace zor {

template <typename Char>
using DirectoryEntry = TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW>;

/// Shows `visit` every entry that the system finds for a mask, unsorted. False when it finds none.
template <typename Char, typename Visitor>
bool ForEachEntry(Text<Char> mask, Visitor visit) {
    if (!FitsFileFunctions<Char>(mask)) return false;
    DirectoryEntry<Char> entry;
    const OwnedFind search(ForChar<Char>(FindFirstFileA, FindFirstFileW)(mask.c_str(), &entry));
    if (!search) return false;
    do {
        visit(std::as_const(entry));
    } while (ForChar<Char>(FindNextFileA, FindNextFileW)(search.get(), &entry));
    return true;
}

/// The first entry that the system finds for a name or a mask.
template <typename Char>
std::optional<DirectoryEntry<Char>> FindEntry(Text<Char> name) {
    if (!FitsFileFunctions<Char>(name)) return std::nullopt;
    DirectoryEntry<Char> entry;
    if (!OwnedFind(ForChar<Char>(FindFirstFileA, FindFirstFileW)(name.c_str(), &entry))) return std::nullopt;
    return entry;
}

template <typename Entry>
bool IsDirectory(const Entry& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

/// True for "." and "..".
template <typename Entry>
bool IsDotEntry(const Entry& entry) {
    const auto* name = entry.cFileName;
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

template <typename Entry>
uint64_t SizeOf(const Entry& entry) {
    return uint64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow;
}

}  // namespace zor
