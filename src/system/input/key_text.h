// The notations for keys: SendKey's, which types them, and WaitForKey's, which names one.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// The keys that are held while another is typed. The low byte is laid out like VkKeyScan's shift state.
enum KeyModifier : uint16_t {
    kHoldShift = 0x1,
    kHoldCtrl = 0x2,
    kHoldAlt = 0x4,
    kHoldLeftAlt = 0x8,
    kHoldRightAlt = 0x10,
    kHoldLeftCtrl = 0x20,
    kHoldRightCtrl = 0x40,
    kHoldLeftShift = 0x80,
    kHoldRightShift = 0x100,
    kHoldLeftWindows = 0x200,
    kHoldRightWindows = 0x400,
    kHoldApplications = 0x800,

    kHoldAnyAlt = kHoldAlt | kHoldLeftAlt | kHoldRightAlt,
};

/// The Enter key of the keypad has no virtual-key code of its own.
constexpr BYTE kKeypadEnter = 0;

struct Keystroke {
    BYTE Key = 0;
    uint16_t Modifiers = 0;
    int32_t Count = 0;  // 0 or less types nothing

    bool operator==(const Keystroke&) const = default;
};

/// Takes one key, with its prefixes, off the front of a SendKey text. Nothing when it is malformed.
std::optional<Keystroke> ReadKeystroke(std::string_view& text);

/// The key code (see base/key_names.h) that a WaitForKey text names; nothing when it names no key.
std::optional<uint16_t> ParseWaitKeySpec(std::string_view text);

}  // namespace zor
