#include "files/shell/hotkey_text.h"

#include <commctrl.h>

#include "base/key_names.h"
#include "base/text.h"

namespace zor {
namespace {

struct Modifier {
    char Sign;
    uint8_t Bit;
};
constexpr Modifier kModifiers[] = {{'+', HOTKEYF_SHIFT}, {'^', HOTKEYF_CONTROL}, {'!', HOTKEYF_ALT}};

/// The key named by what follows an opening brace; 0 when it names none.
uint8_t KeyInBraces(std::string_view rest) {
    const std::string name = UpperCased(rest.substr(0, rest.find('}')));
    return LOBYTE(name.size() == 1 ? name[0] : KeyCodeOfName(name).value_or(0));
}

}  // namespace

uint16_t ParseHotkeyText(std::string_view text) {
    uint8_t modifiers = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto modifier = std::ranges::find(kModifiers, text[at], &Modifier::Sign);
        if (modifier != std::end(kModifiers)) {
            modifiers |= modifier->Bit;
            continue;
        }
        const uint8_t key = text[at] == '{' ? KeyInBraces(text.substr(at + 1)) : LOBYTE(ToUpper(text[at]));
        if (key) return MAKEWORD(key, modifiers);
    }
    return 0;
}

std::string HotkeyToText(uint16_t code) {
    if (code == 0) return {};
    std::string text;
    for (const Modifier& modifier : kModifiers) {
        if (HIBYTE(code) & modifier.Bit) text += modifier.Sign;
    }
    if (HIBYTE(code) & HOTKEYF_EXT) text += '?';

    const uint8_t key = LOBYTE(code);
    if (IsDigit(key) || (key >= 'A' && key <= 'Z')) return text + static_cast<char>(key);
    return text + '{' + std::string(NameOfKey(key).value_or("{?}")) + '}';
}

}  // namespace zor
