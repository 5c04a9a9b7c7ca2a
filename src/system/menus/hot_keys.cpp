#include "system/menus/hot_keys.h"

#include "base/key_names.h"
#include "engine/pump.h"

namespace zor {
namespace {

struct Modifier {
    char Sign;
    std::string_view Label;
    uint16_t Bits;
};

// Alt combinations give no character message, so they are always matched as a key going down.
constexpr Modifier kModifiers[] = {
    {'!', "Alt+", kKeyCodeAlt | kKeyCodeVirtual}, {'^', "Ctrl+", kKeyCodeCtrl}, {'+', "Shift+", kKeyCodeShift}};

const Modifier* ModifierOf(char sign) {
    const Modifier* found = std::ranges::find(kModifiers, sign, &Modifier::Sign);
    return found == std::end(kModifiers) ? nullptr : found;
}

/// `spelling` is in upper case and has no blanks.
uint16_t KeyOf(std::string_view spelling) {
    uint16_t key = 0;
    for (; !spelling.empty() && ModifierOf(spelling[0]); spelling.remove_prefix(1))
        key |= ModifierOf(spelling[0])->Bits;

    const std::string_view name =
        spelling.starts_with('{') ? spelling.substr(1, spelling.find('}') - 1) : spelling.substr(0, 1);
    if (name.size() != 1) return key | KeyCodeOfName(name).value_or(0);

    // With Ctrl, only the letters and '@' give a character message.
    if ((key & kKeyCodeCtrl) && (name[0] < '@' || name[0] > 'Z')) key |= kKeyCodeVirtual;
    return key | static_cast<uint8_t>(name[0]);
}

/// Nothing for a modifier key by itself.
std::optional<uint16_t> KeyOfMessage(UINT message, WPARAM code) {
    constexpr char kLastControlLetter = 26;
    const bool control = IsKeyPressed(VK_CONTROL);
    const int held = (control ? kKeyCodeCtrl : 0) | (IsKeyPressed(VK_SHIFT) ? kKeyCodeShift : 0) |
                     (IsKeyPressed(VK_MENU) ? kKeyCodeAlt : 0);
    if (message == WM_KEYDOWN) {
        if (code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU) return std::nullopt;
        return code | kKeyCodeVirtual | held;
    }
    if (code > kKeyCodeKey) return std::nullopt;
    if (control && code >= 1 && code <= kLastControlLetter) code += 'A' - 1;
    return static_cast<uint8_t>(ToUpper(static_cast<char>(code))) | held;
}

}  // namespace

MenuItemText ParseMenuHotkey(std::string_view text) {
    const size_t backslash = FindChar(text, '\\');
    MenuItemText item{std::string(text.substr(0, backslash)), {}, {}};
    std::ranges::replace(item.Name, '\t', ' ');
    if (backslash == npos) return item;

    std::string spelling(text.substr(backslash + 1));
    std::erase_if(spelling, IsBlank<char>);
    std::string& label = item.KeyLabel.emplace();
    bool inName = false;  // the sign in {NUMPAD+} is no modifier
    for (size_t at = 0; at < spelling.size(); at += CharLength<char>(spelling, at)) {
        inName |= spelling[at] == '{';
        const Modifier* modifier = inName ? nullptr : ModifierOf(spelling[at]);
        label += modifier ? modifier->Label : std::string_view(spelling).substr(at, CharLength<char>(spelling, at));
    }
    if (!spelling.empty()) item.Key = KeyOf(UpperCased(spelling));
    return item;
}

void AddHotKey(HotKeyTable& table, uint16_t key, uint16_t command) {
    if (table.Count >= 0 && table.Count < ZOR_MAX_HOT_KEYS) table.Entries[table.Count++] = {key, command};
}

extern "C" int32_t __cdecl HotKeyCheck(HGLOBAL handle, HWND window, UINT message, WPARAM code,
                                       const HotKeyTable* table) {
    const LockedContext context(handle);
    const auto key = context && table ? KeyOfMessage(message, code) : std::nullopt;
    if (!key) return 0;

    const std::span entries(table->Entries, std::clamp(table->Count, 0, ZOR_MAX_HOT_KEYS));
    const auto entry = std::ranges::find(entries, *key, &HotKeyEntry::Key);
    if (entry == entries.end()) return 0;

    const int32_t delay = context->Settings.WindowActionDelay;
    if (IsWindowEnabled(window) && PostMessageA(window, WM_COMMAND, entry->Command, 0) && delay > 0)
        Guarded(*context, [&] { TimedWait(*context, delay); });
    return 1;
}
static_assert(std::is_same_v<decltype(HotKeyCheck), ZorHotKeyCheck>);

}  // namespace zor
