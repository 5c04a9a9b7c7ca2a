#include "engine/settings_store.h"

#include "base/number_text.h"
#include "base/owners.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/profile_files.h"

namespace zor {
namespace {

constexpr size_t kLongestSetting = 256;

std::string ApplicationDataFolder() {
    constexpr int kCsidlAppData = 26;
    using GetFolderPath = HRESULT WINAPI(HWND, int, HANDLE, DWORD, char*);
    auto* getFolderPath = SystemFunction<GetFolderPath>("SHELL32.DLL", "SHGetFolderPathA");
    if (!getFolderPath) getFolderPath = SystemFunction<GetFolderPath>("SHFOLDER.DLL", "SHGetFolderPathA");

    char folder[MAX_PATH] = "";
    if (!getFolderPath || FAILED(getFolderPath(nullptr, kCsidlAppData, nullptr, 0, folder)) || !folder[0]) {
        GetWindowsDirectoryA(folder, MAX_PATH);
    }
    return folder;
}

/// Also makes sure that the folder exists.
std::string SettingsFilePath() {
    const std::string folder = GetSettingsDir();
    if (!DirExists<char>(folder)) CreateDirPath<char>(folder);
    return folder + '\\' + kSettingsFileName;
}

std::string OnOneLine(std::string_view text) {
    std::string line(text);
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string SettingKey(std::string_view file, std::string_view section) {
    return std::string("Software\\Brackmoor\\Settings\\")
        .append(file.substr(0, FindChar(file, '.')))
        .append("\\")
        .append(section);
}

}  // namespace

std::string GetSettingsDir() {
    std::string folder = ApplicationDataFolder();
    if (LastChar<char>(folder) != '\\') folder += '\\';
    return folder + "Quillrun\\Settings";
}

std::string ReadIniSetting(Text<char> section, Text<char> key, Text<char> fallback) {
    char value[kLongestSetting + 1] = "";
    GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), value, sizeof value,
                             SettingsFilePath().c_str());
    return value;
}

bool WriteIniSetting(Text<char> section, std::string_view key, std::optional<std::string_view> value) {
    const std::string file = SettingsFilePath(), line = OnOneLine(key);
    const std::optional<std::string> text = value ? std::optional(OnOneLine(*value)) : std::nullopt;
    return WriteProfileEntry({file, section, line, text ? std::optional<Text<char>>(*text) : std::nullopt});
}

std::optional<std::string> ReadRegSetting(std::string_view section, Text<char> name, std::string_view file) {
    OwnedKey key;
    char value[kLongestSetting];
    DWORD size = sizeof value;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SettingKey(file, section).c_str(), 0, KEY_QUERY_VALUE, key.put()) !=
            ERROR_SUCCESS ||
        RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(UpToTerminator(value, size));
}

int32_t ReadRegSettingInt(std::string_view section, Text<char> name, int32_t fallback, std::string_view file) {
    const auto text = ReadRegSetting(section, name, file);
    return text ? TextToInt<char>(*text) : fallback;
}

bool WriteRegSetting(std::string_view section, Text<char> name, std::optional<Text<char>> text, std::string_view file) {
    OwnedKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, SettingKey(file, section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    if (!text) return RegDeleteValueA(key.get(), name.c_str()) == ERROR_SUCCESS;
    return RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                          static_cast<DWORD>(text->size() + 1)) == ERROR_SUCCESS;
}

}  // namespace zor
