#include "system/input/key_text.h"

#include "base/key_names.h"
#include "base/number_text.h"
#include "base/platform.h"

namespace zor {
namespace {

/// What SendKey knows beyond the names of KeyNameTable.
constexpr KeyName kMoreSendKeyNames[] = {
    {"ALT", VK_MENU},     {"APPS", VK_APPS},   {"CANCEL", VK_CANCEL},     {"CAPSLOCK", VK_CAPITAL},
    {"CTRL", VK_CONTROL}, {"LALT", VK_LMENU},  {"LCONTROL", VK_LCONTROL}, {"LSHIFT", VK_LSHIFT},
    {"LWIN", VK_LWIN},    {"MENU", VK_MENU},   {"NUMLOCK", VK_NUMLOCK},   {"NUMPAD~", kKeypadEnter},
    {"PAUSE", VK_PAUSE},  {"RALT", VK_RMENU},  {"RCONTROL", VK_RCONTROL}, {"RSHIFT", VK_RSHIFT},
    {"RWIN", VK_RWIN},    {"SHIFT", VK_SHIFT},
};

struct HoldName {
    std::string_view Name;
    KeyModifier OnNT;
    KeyModifier Elsewhere;  // only the NT family tells the left key from the right
};

constexpr HoldName kHoldNames[] = {
    {"*LALT", kHoldLeftAlt, kHoldAlt},
    {"*RALT", kHoldRightAlt, kHoldAlt},
    {"*LCONTROL", kHoldLeftCtrl, kHoldCtrl},
    {"*RCONTROL", kHoldRightCtrl, kHoldCtrl},
    {"*LSHIFT", kHoldLeftShift, kHoldShift},
    {"*RSHIFT", kHoldRightShift, kHoldShift},
    {"*LWIN", kHoldLeftWindows, kHoldLeftWindows},
    {"*RWIN", kHoldRightWindows, kHoldRightWindows},
    {"*APPS", kHoldApplications, kHoldApplications},
};

std::string_view Take(std::string_view& text, size_t length) {
    const std::string_view taken = text.substr(0, length);
    text.remove_prefix(taken.size());
    return taken;
}

std::string_view TakeCharacter(std::string_view& text) {
    return Take(text, CharLength(text, 0));
}

/// A character that the keyboard layout has no key for types nothing.
Keystroke CharacterKey(std::string_view character, int32_t count = 1) {
    constexpr SHORT kNoKey = -1;
    const SHORT scan = character.size() == 1 ? VkKeyScanA(character[0]) : kNoKey;
    return scan == kNoKey ? Keystroke{} : Keystroke{LOBYTE(scan), HIBYTE(scan), count};
}

std::optional<Keystroke> NamedKey(std::string_view name, int32_t count) {
    if (CountChars(name) == 1) return CharacterKey(name, count);
    const std::string upper = UpperCased(name);
    if (const auto code = KeyCodeOfName(upper)) return Keystroke{LOBYTE(*code), 0, count};
    const auto row = std::ranges::find(kMoreSendKeyNames, upper, &KeyName::Name);
    if (row == std::end(kMoreSendKeyNames)) return std::nullopt;
    return Keystroke{LOBYTE(row->Code), 0, count};
}

/// What stands between an opening brace, which has been taken, and its closing one.
struct Braced {
    std::string_view Name;
    int32_t Count = 1;
};

std::optional<Braced> TakeBraced(std::string_view& text) {
    // A single character may be a brace or a blank itself.
    const size_t first = CharLength(text, 0);
    const bool single = first < text.size() && text[first] == '}';
    const size_t close = single ? first : FindChar(text, '}');
    if (close == npos) return std::nullopt;

    const std::string_view inside = Take(text, close);
    text.remove_prefix(1);
    const size_t blank = single ? npos : inside.find(' ');
    return Braced{inside.substr(0, blank), blank == npos ? 1 : TextToInt(inside.substr(blank))};
}

/// A key, or else modifiers for what follows.
struct Element {
    Keystroke Stroke;
    bool IsPrefix = false;
};

Element Prefix(KeyModifier modifier) {
    return {{.Modifiers = modifier}, true};
}

std::optional<Element> TakeElement(std::string_view& text) {
    const std::string_view character = TakeCharacter(text);
    switch (character[0]) {
        case '!': return Prefix(kHoldAlt);
        case '+': return Prefix(kHoldShift);
        case '^': return Prefix(kHoldCtrl);
        case '~': return Element{{VK_RETURN, 0, 1}};
        case '{': break;
        default: return Element{CharacterKey(character)};
    }

    const auto braced = TakeBraced(text);
    if (!braced) return std::nullopt;
    for (const HoldName& hold : kHoldNames) {
        if (EqualNoCase(hold.Name, braced->Name)) return Prefix(Platform.IsWinNT ? hold.OnNT : hold.Elsewhere);
    }
    const auto key = NamedKey(braced->Name, braced->Count);
    return key ? std::optional(Element{*key}) : std::nullopt;
}

/// Upper-case letters and digits are their own virtual-key codes.
uint16_t WaitKeyOfCharacter(char character) {
    return IsDigit(character) || (character >= 'A' && character <= 'Z') ? character : LOBYTE(VkKeyScanA(character));
}

}  // namespace

std::optional<Keystroke> ReadKeystroke(std::string_view& text) {
    for (uint16_t held = 0; !text.empty();) {
        const auto element = TakeElement(text);
        if (!element) return std::nullopt;
        held |= element->Stroke.Modifiers;
        if (!element->IsPrefix) return Keystroke{element->Stroke.Key, held, element->Stroke.Count};
    }
    return Keystroke{};
}

std::optional<uint16_t> ParseWaitKeySpec(std::string_view text) {
    const std::string upper = UpperCased(text);
    uint16_t modifiers = 0;
    for (text = upper; !text.empty();) {
        switch (const char character = TakeCharacter(text)[0]) {
            case '!': modifiers |= kKeyCodeAlt; break;
            case '^': modifiers |= kKeyCodeCtrl; break;
            case '+': modifiers |= kKeyCodeShift; break;
            case '{': {
                const std::string_view name = text.substr(0, FindChar(text, '}'));
                if (name.size() == 1) return modifiers | WaitKeyOfCharacter(name[0]);
                if (const auto code = KeyCodeOfName(name)) return modifiers | *code;
                break;  // an unknown name is read as plain characters
            }
            default: return modifiers | WaitKeyOfCharacter(character);
        }
    }
    return std::nullopt;
}

}  // namespace zor
