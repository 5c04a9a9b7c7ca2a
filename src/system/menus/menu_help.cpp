// The text for a host's status line while a menu item is highlighted.
#include "engine/texts.h"
#include "system/menus/menu_file.h"
#include "system/menus/messages.h"

namespace zor {
namespace {

/// What WM_MENUSELECT tells.
struct Selection {
    UINT Item;  // a command's id, or a popup's position
    UINT Flags;
    HMENU Parent;
    HMENU Root;  // in which a command is looked for

    bool IsPopup() const { return Flags & MF_POPUP; }
};

struct Help {
    ZorMenuHelp Kind;
    std::string Text = {};
};

/// For an item without a help text: its own text in quotes, and what it is.
std::string GetMenuItemHelpText(const Selection& selection) {
    char buffer[kMaxTextLength + 1] = "";
    GetMenuStringA(selection.IsPopup() ? selection.Parent : selection.Root, selection.Item, buffer, sizeof buffer,
                   selection.IsPopup() ? MF_BYPOSITION : MF_BYCOMMAND);
    const std::string_view name = buffer;
    const std::string suffix = LoadText(selection.IsPopup() ? Label::PopupMenuSuffix : Label::MenuItemSuffix);

    std::string text = '"' + std::string(TrimRight(name.substr(0, name.find('\t')))) + '"';
    text += suffix.starts_with(' ') ? suffix : ' ' + suffix;
    std::erase(text, '&');  // never the second byte of a character
    return text;
}

Help SystemMenuHelp(const Selection& selection) {
    constexpr UINT kCommandBits = 0x1F0, kCommandShift = 4;
    if (!selection.IsPopup()) {
        if (selection.Item == 0) return {ZOR_HELP_NOTHING};
        const auto id =
            static_cast<MessageId>(Number(Label::SystemMenuSize) + ((selection.Item & kCommandBits) >> kCommandShift));
        const std::string text = id <= Label::SystemMenuTaskList ? LoadText(id) : "";
        if (!text.empty()) return {ZOR_HELP_FOUND, text};
    }
    return {ZOR_HELP_SYSTEM_ITEM, GetMenuItemHelpText(selection)};
}

/// The help text from the menu file, or else the item's own text as `fallback`.
Help StoredHelp(InterpreterContext& context, const std::string& name, const Selection& selection,
                ZorMenuHelp fallback) {
    const VariableRecord* variable = FindVariable(context, name);
    if (const auto text = variable ? ValueText(context, *variable) : std::nullopt) return {ZOR_HELP_FOUND, *text};
    return {fallback, GetMenuItemHelpText(selection)};
}

Help HelpFor(InterpreterContext& context, const Selection& selection, const MenuLoadState& state, bool isOwnCommand) {
    constexpr UINT kClosedFlags = 0xFFFF;
    if (selection.Flags == kClosedFlags && selection.Item == 0) return {ZOR_HELP_MENU_CLOSED};
    if (selection.Flags & MF_SYSMENU) return SystemMenuHelp(selection);
    if (selection.IsPopup())
        return StoredHelp(context, HelpVariable(state, GetSubMenu(selection.Parent, selection.Item)), selection,
                          ZOR_HELP_POPUP);
    if (isOwnCommand) return StoredHelp(context, HelpVariable(state, selection.Item), selection, ZOR_HELP_FOUND);
    if (selection.Item == 0) return {ZOR_HELP_NOTHING};
    return {ZOR_HELP_FOREIGN_ITEM, GetMenuItemHelpText(selection)};
}

}  // namespace

extern "C" int32_t __cdecl MenuSelectProcessing(HGLOBAL handle, HWND window, WPARAM wParam, LPARAM lParam,
                                                uint16_t firstId, uint16_t lastId, char* buffer, uint16_t size,
                                                const MenuLoadState* state, int32_t inGivenMenu) {
    XStrCopy(buffer, "", size);
    if (!state) return ZOR_HELP_FAILED;
    return AtMenuEntry(handle, ZOR_HELP_FAILED, [&](InterpreterContext& context) {
        const auto parent = reinterpret_cast<HMENU>(lParam);
        Selection selection{LOWORD(wParam), HIWORD(wParam), parent, parent};
        if (!inGivenMenu)
            selection.Root = selection.Flags & MF_SYSMENU ? GetSystemMenu(window, FALSE) : GetMenu(window);

        const Help help = HelpFor(context, selection, *state, selection.Item >= firstId && selection.Item <= lastId);
        XStrCopy(buffer, help.Text, size);
        return help.Kind;
    });
}
static_assert(std::is_same_v<decltype(MenuSelectProcessing), ZorMenuSelectProcessing>);

}  // namespace zor
