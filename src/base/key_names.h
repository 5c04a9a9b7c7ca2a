// The names of keys in hot keys and key waits, and the 16-bit key codes that they stand for.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace zor {

/// The parts of a key code.
enum KeyCodeBits : uint16_t {
    kKeyCodeKey = 0x00FF,      // a character or a virtual-key code
    kKeyCodeVirtual = 0x1000,  // the key has no character
    kKeyCodeAlt = 0x2000,
    kKeyCodeCtrl = 0x4000,
    kKeyCodeShift = 0x8000,
    kKeyCodeModifiers = kKeyCodeAlt | kKeyCodeCtrl | kKeyCodeShift,
};

struct KeyName {
    std::string_view Name;
    uint16_t Code;
};

constexpr KeyName VirtualKeyName(std::string_view name, uint16_t virtualKey) {
    return {name, static_cast<uint16_t>(kKeyCodeVirtual | virtualKey)};
}

/// Of two names for one key, the first is the one that is shown.
// clang-format off
inline constexpr KeyName KeyNameTable[] = {
    {"BACKSPACE", VK_BACK}, {"BS", VK_BACK},
    VirtualKeyName("CLEAR", VK_CLEAR),
    VirtualKeyName("DELETE", VK_DELETE), VirtualKeyName("DEL", VK_DELETE),
    VirtualKeyName("DOWN", VK_DOWN),
    VirtualKeyName("END", VK_END),
    {"ENTER", VK_RETURN},
    {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
    VirtualKeyName("HELP", VK_HELP),
    VirtualKeyName("HOME", VK_HOME),
    VirtualKeyName("INSERT", VK_INSERT), VirtualKeyName("INS", VK_INSERT),
    VirtualKeyName("LEFT", VK_LEFT),
    VirtualKeyName("PGDN", VK_NEXT), VirtualKeyName("PGUP", VK_PRIOR),
    VirtualKeyName("PRTSC", VK_SNAPSHOT),
    VirtualKeyName("RIGHT", VK_RIGHT),
    VirtualKeyName("TAB", VK_TAB),
    VirtualKeyName("UP", VK_UP),
    VirtualKeyName("F1", VK_F1), VirtualKeyName("F2", VK_F2), VirtualKeyName("F3", VK_F3),
    VirtualKeyName("F4", VK_F4), VirtualKeyName("F5", VK_F5), VirtualKeyName("F6", VK_F6),
    VirtualKeyName("F7", VK_F7), VirtualKeyName("F8", VK_F8), VirtualKeyName("F9", VK_F9),
    VirtualKeyName("F10", VK_F10), VirtualKeyName("F11", VK_F11), VirtualKeyName("F12", VK_F12),
    VirtualKeyName("F13", VK_F13), VirtualKeyName("F14", VK_F14), VirtualKeyName("F15", VK_F15),
    VirtualKeyName("F16", VK_F16),
    {"SPACE", VK_SPACE}, {"SP", VK_SPACE},
    VirtualKeyName("NUMPAD0", VK_NUMPAD0), VirtualKeyName("NUMPAD1", VK_NUMPAD1),
    VirtualKeyName("NUMPAD2", VK_NUMPAD2), VirtualKeyName("NUMPAD3", VK_NUMPAD3),
    VirtualKeyName("NUMPAD4", VK_NUMPAD4), VirtualKeyName("NUMPAD5", VK_NUMPAD5),
    VirtualKeyName("NUMPAD6", VK_NUMPAD6), VirtualKeyName("NUMPAD7", VK_NUMPAD7),
    VirtualKeyName("NUMPAD8", VK_NUMPAD8), VirtualKeyName("NUMPAD9", VK_NUMPAD9),
    VirtualKeyName("NUMPAD*", VK_MULTIPLY), VirtualKeyName("NUMPAD+", VK_ADD),
    VirtualKeyName("NUMPAD-", VK_SUBTRACT), VirtualKeyName("NUMPAD.", VK_DECIMAL),
    VirtualKeyName("NUMPAD/", VK_DIVIDE),
    {"xyz", 0xFF},  // how key 255 is shown; being lower case, it is never found by name
};
// clang-format on

/// The key code for a name, which the caller has put into upper case.
constexpr std::optional<uint16_t> KeyCodeOfName(std::string_view name) {
    for (const KeyName& row : KeyNameTable) {
        if (row.Name == name) return row.Code;
    }
    return std::nullopt;
}

/// The name of the key in the low byte of a key code.
constexpr std::optional<std::string_view> NameOfKey(uint8_t key) {
    for (const KeyName& row : KeyNameTable) {
        if ((row.Code & kKeyCodeKey) == key) return row.Name;
    }
    return std::nullopt;
}

}  // namespace zor
