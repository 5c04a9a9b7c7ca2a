// Reading, writing and deleting the entries of WIN.INI and of private INI files.
#include "base/paths.h"
#include "base/profile_files.h"
#include "engine/builtin.h"
#include "library/messages.h"

namespace zor {
namespace {

/// `read` takes a buffer and its size, and gives the length of the value.
template <typename Read>
std::string ReadValue(Read read) {
    constexpr DWORD kBufferSize = 65535;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return std::string(buffer.get(), read(buffer.get(), kBufferSize));
}

/// SYSTEM.INI has many entries of this name, which the profile functions cannot tell apart.
bool IsGuarded(Text<char> section, Text<char> key) {
    return EqualNoCase(section, "386ENH") && EqualNoCase(key, "DEVICE");
}

bool IsFlushRequest(Text<char> section, Text<char> key, Text<char> value) {
    return section.empty() && key.empty() && value.empty();
}

/// Past their limits the system's functions are not asked: a read gives the default, a write does nothing.
bool FitsProfileFunctions(std::initializer_list<std::string_view> texts, std::optional<Text<char>> file = {}) {
    return std::ranges::all_of(texts, FitsProfileText) && (!file || FitsProfileFileName(*file));
}

/// None, which deletes the section, for the text that @WHOLESECTION turns into.
std::optional<Text<char>> KeyToDelete(Text<char> key) {
    return key == "692837" ? std::nullopt : std::optional(key);
}

std::string DoIniRead(Text<char> section, Text<char> key, Text<char> fallback) {
    if (!FitsProfileFunctions({section, key, fallback})) return fallback.str();
    return ReadValue([&](char* buffer, DWORD size) {
        return GetProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, size);
    });
}

std::string DoIniReadPvt(InterpreterContext& context, Text<char> section, Text<char> key, Text<char> fallback,
                         Text<char> file) {
    if (IsGuarded(section, key)) return context.Fail(Error::GuardedIniEntry);
    if (!FitsProfileFunctions({section, key, fallback}, file)) return fallback.str();
    return ReadValue([&](char* buffer, DWORD size) {
        return GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, size, file.c_str());
    });
}

/// UTF-16 is to be preferred: Wine hands an ANSI broadcast's text on as if it were UTF-16.
template <typename Char>
void AnnounceChange(const std::basic_string<Char>& section) {
    ForChar<Char>(SendMessageA, SendMessageW)(HWND_BROADCAST, WM_WININICHANGE, 0,
                                              reinterpret_cast<LPARAM>(section.c_str()));
}

bool DoIniWrite(Text<char> section, Text<char> key, Text<char> value) {
    if (IsFlushRequest(section, key, value)) {
        WriteProfileStringA(nullptr, nullptr, nullptr);  // answers FALSE even when it worked
        return true;
    }
    if (!FitsProfileFunctions({section, key, value}) || !WriteProfileEntry({std::nullopt, section, key, value}))
        return false;
    Platform.IsWinNT ? AnnounceChange(ToWide(section)) : AnnounceChange(section.str());
    return true;
}

bool DoIniWritePvt(InterpreterContext& context, Text<char> section, Text<char> key, Text<char> value, Text<char> file) {
    if (IsFlushRequest(section, key, value)) {
        if (FitsProfileFileName(file)) WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
        return true;
    }
    if (IsGuarded(section, key)) return context.Fail(Error::GuardedIniEntry);
    return FitsProfileFunctions({section, key, value}, file) && WriteProfileEntry({file, section, key, value});
}

/// A delete rewrites the file too, and may lengthen lines whose ends were not CR LF.
void DoIniDelete(Text<char> section, Text<char> key) {
    if (FitsProfileFunctions({section, key}))
        WriteProfileEntry({std::nullopt, section, KeyToDelete(key), std::nullopt});
}

void DoIniDeletePvt(Text<char> section, Text<char> key, Text<char> file) {
    if (FitsProfileFunctions({section, key}, file)) WriteProfileEntry({file, section, KeyToDelete(key), std::nullopt});
}

}  // namespace

BUILTIN(IniDelete, Quiet(Bind<DoIniDelete>));
BUILTIN(IniDeletePvt, Quiet(Bind<DoIniDeletePvt>));
BUILTIN(IniRead, Quiet(Bind<DoIniRead>));
BUILTIN(IniReadPvt, Quiet(Bind<DoIniReadPvt>));
BUILTIN(IniWrite, Bind<DoIniWrite>);
BUILTIN(IniWritePvt, Quiet(Bind<DoIniWritePvt>));

}  // namespace zor
