#include "system/registry/registry.h"

#include "system/registry/messages.h"

namespace zor {

OwnedKey OpenSubkey(HKEY key, Text<char> subkey, REGSAM access) {
    HKEY opened = nullptr;
    return OwnedKey(RegOpenKeyExA(key, subkey.c_str(), 0, access, &opened) == ERROR_SUCCESS ? opened : nullptr);
}

OwnedKey CreateSubkey(HKEY key, Text<char> subkey, REGSAM access) {
    HKEY created = nullptr;
    const LSTATUS status = RegCreateKeyExA(key, subkey.c_str(), 0, nullptr, 0, access, nullptr, &created, nullptr);
    return OwnedKey(status == ERROR_SUCCESS ? created : nullptr);
}

bool RequireSubkeyPath(InterpreterContext& context, std::string_view subkey) {
    if (subkey.size() > kMaxSubkeyPath) return context.Fail(Error::RegSubkeyTooLong);
    return true;
}

std::optional<ValuePath> SplitRegSubkeyValue(InterpreterContext& context, std::string_view text) {
    const size_t bracket = FindChar(text, '[');
    std::string_view subkey = text.substr(0, bracket);
    if (!RequireSubkeyPath(context, subkey)) return std::nullopt;
    if (bracket == npos) return ValuePath{std::string(text), ""};

    const std::string_view name = text.substr(bracket + 1);
    if (LastChar(name) != ']' || !FitsLimit(name.substr(0, name.size() - 1), kMaxRegistryValueName)) {
        context.Fail(Error::RegBadValueName);
        return std::nullopt;
    }
    if (LastChar(subkey) == '\\') subkey.remove_suffix(1);
    return ValuePath{std::string(subkey), std::string(name.substr(0, name.size() - 1))};
}

std::optional<RegistryData> ReadRegistryData(HKEY key, Text<char> name) {
    constexpr size_t kFirstSize = 256;
    RegistryData data;
    // The value can grow between two calls, and performance data does not tell its size at all.
    for (size_t room = kFirstSize;;) {
        data.Bytes.assign(room, '\0');
        auto size = static_cast<DWORD>(room);
        const LSTATUS status =
            RegQueryValueExA(key, name.c_str(), nullptr, &data.Type, reinterpret_cast<BYTE*>(data.Bytes.data()), &size);
        if (status == ERROR_SUCCESS) {
            data.Bytes.resize(size);
            return data;
        }
        if (status != ERROR_MORE_DATA) return std::nullopt;
        room = std::max<size_t>(size, room * 2);
    }
}

std::string ReadRegistryText(HKEY key, Text<char> subkey, Text<char> name, REGSAM access) {
    const OwnedKey opened = OpenSubkey(key, subkey, access);
    const auto data = opened ? ReadRegistryData(opened.get(), name) : std::nullopt;
    return data ? data->AsText() : "";
}

std::optional<std::string> SubkeyName(HKEY key, DWORD index) {
    constexpr size_t kRoom = 1281;  // 255 characters in any code page
    char name[kRoom];
    if (RegEnumKeyA(key, index, name, kRoom) != ERROR_SUCCESS) return std::nullopt;
    return name;
}

}  // namespace zor
