// What the registry built-ins share: opening keys in the interpreter's view, and reading values of any size.
#pragma once

#include "base/system_limits.h"
#include "engine/context.h"

namespace zor {

/// Empty when the subkey cannot be opened. `access` includes the view, if one is wanted.
OwnedKey OpenSubkey(HKEY key, Text<char> subkey, REGSAM access);

/// The same for a subkey that is created if need be.
OwnedKey CreateSubkey(HKEY key, Text<char> subkey, REGSAM access);

/// `access`, with the choice between the 32-bit and the 64-bit registry that the script has made.
inline REGSAM InView(const InterpreterContext& context, REGSAM access) {
    return access | context.Settings.RegistryView;
}

/// The longest path of subkeys that the registry built-ins take. Past it, they fail with 1460 before the
/// system sees it, since the system takes a longer name safely only up to a point and holds none.
constexpr size_t kMaxSubkeyPath = kMaxTextLength;

/// False, with the error stored, for a path of subkeys that is too long.
bool RequireSubkeyPath(InterpreterContext& context, std::string_view subkey);

/// The two halves of "subkey[value]". An empty subkey is the key itself, an empty name its default value.
struct ValuePath {
    std::string Subkey, Name;
};

/// Nothing, with the error stored, for a malformed text, a subkey path that is too long or a value's name that
/// is longer than any can be.
std::optional<ValuePath> SplitRegSubkeyValue(InterpreterContext& context, std::string_view text);

/// The key that holds a value: the script's own key, or a subkey that stays open while this lives.
class ValueKey {
public:
    using Opener = OwnedKey (*)(HKEY, Text<char>, REGSAM);

    ValueKey(HKEY key, const ValuePath& path, REGSAM access, Opener open = OpenSubkey)
        : own_(path.Subkey.empty()), subkey_(own_ ? OwnedKey() : open(key, path.Subkey, access)), key_(key) {}

    explicit operator bool() const { return own_ || subkey_; }
    HKEY get() const { return own_ ? key_ : subkey_.get(); }

private:
    const bool own_;
    const OwnedKey subkey_;
    const HKEY key_;
};

struct RegistryData {
    DWORD Type = REG_NONE;
    std::string Bytes;

    /// Whoever wrote the value may have left the terminator out.
    std::string AsText() const { return Bytes.c_str(); }
};

std::optional<RegistryData> ReadRegistryData(HKEY key, Text<char> name);

/// A value taken as text; empty when there is none.
std::string ReadRegistryText(HKEY key, Text<char> subkey, Text<char> name, REGSAM access);

/// The last argument of RegQueryDword and RegSetDword asks for hexadecimal text with its bit 0.
inline int RadixOfFlags(std::optional<int32_t> flags) {
    return flags.value_or(0) & 1 ? 16 : 10;
}

/// Nothing when the key has no subkey with this index.
std::optional<std::string> SubkeyName(HKEY key, DWORD index);

}  // namespace zor
