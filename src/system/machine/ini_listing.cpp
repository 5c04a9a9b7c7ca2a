// Listing the sections of an INI file, or the keys of one section.
#include "base/paths.h"
#include "engine/builtin.h"

namespace zor {
namespace {

constexpr char kNoNames[] = "(NONE)";

/// Turns the names that `read(section, buffer, size)` delivers into a TAB list.
template <typename Reader>
std::string ListNames(Text<char> section, Reader read) {
    constexpr size_t kFirstSize = 32000;
    // A list that was cut is reported as filling all but the closing NULs; double-byte text may fall short of that.
    constexpr size_t kSlack = 4;

    if (!FitsProfileText(section)) return kNoNames;
    std::string names;
    for (size_t size = kFirstSize;; size *= 4) {
        names.assign(size, '\0');
        names.resize(read(section.empty() ? nullptr : section.c_str(), names.data(), static_cast<DWORD>(size)));
        if (names.size() + kSlack < size) break;
    }
    if (names.empty() || names[0] == '\0') return kNoNames;

    names.resize(names.find_last_not_of('\0') + 1);
    std::ranges::replace(names, '\0', '\t');
    return names;
}

std::string DoIniItemize(Text<char> section) {
    return ListNames(section, [](const char* name, char* buffer, DWORD size) {
        return GetProfileStringA(name, nullptr, kNoNames, buffer, size);
    });
}

std::string DoIniItemizePvt(Text<char> section, Text<char> file) {
    if (file.empty()) return DoIniItemize(section);
    if (!FitsProfileFileName(file)) return kNoNames;
    return ListNames(section, [file](const char* name, char* buffer, DWORD size) {
        return GetPrivateProfileStringA(name, nullptr, kNoNames, buffer, size, file.c_str());
    });
}

}  // namespace

BUILTIN(IniItemize, Quiet(Bind<DoIniItemize>));
BUILTIN(IniItemizePvt, Quiet(Bind<DoIniItemizePvt>));

}  // namespace zor
