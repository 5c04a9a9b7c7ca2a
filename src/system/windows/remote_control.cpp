#include "system/windows/remote_control.h"

#include "engine/builtin.h"
#include "system/exchange/com_clients.h"
#include "system/input/keystrokes.h"
#include "system/windows/activation.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

constexpr size_t kLongestMenuPath = 2050;
constexpr int kDeepestMenu = 10;

/// The letters and digits before the first `end`.
std::string LettersAndDigits(std::string_view text, char end) {
    text = Cut(text, kLongestMenuPath);
    std::string kept;
    for (size_t at = 0; at < text.size() && text[at] != end;) {
        const size_t length = CharLength(text, at);
        if (length > 1 || IsAlphanumeric(text[at])) kept += text.substr(at, length);
        at += length;
    }
    return kept;
}

std::string MenuItemText(HMENU menu, int position) {
    char text[kLongestMenuPath + 1];
    return std::string(text, GetMenuStringA(menu, position, text, std::size(text), MF_BYPOSITION));
}

int32_t SearchMenu(HMENU menu, const std::string& wanted, const std::string& textsAbove, int depth) {
    const int count = depth <= kDeepestMenu ? GetMenuItemCount(menu) : 0;
    for (int position = 0; position < count; ++position) {
        const std::string texts = textsAbove + MenuItemText(menu, position);
        if (const HMENU submenu = GetSubMenu(menu, position)) {
            const int32_t command = SearchMenu(submenu, wanted, texts, depth + 1);
            if (command != kNoMenuItem) return command;
        } else if (!(GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) &&
                   CompareStringsNoCase(LettersAndDigits(texts, '\t'), wanted) == 0) {
            return static_cast<int32_t>(GetMenuItemID(menu, position));
        }
    }
    return kNoMenuItem;
}

bool DoSendMenusTo(InterpreterContext& context, Text<char> name, Text<char> path) {
    const HWND window = LookupWindow<char>(context, name);
    if (!window) return context.Fail(Error::WinActivateNotFound);
    if (context.Settings.SendKeyWaitIdle) PrepareInputTarget(context, window);
    if (context.Stop.StopFlag) return false;
    ActivateWindow(context, window);

    const HMENU menu = GetMenu(window);
    if (GetMenuItemCount(menu) < 1) return context.Fail(Error::WindowMenuNotAccessible);
    const int32_t command = FindMenuItemByPath(path, menu);
    if (command == kNoMenuItem) return context.Fail(Error::WindowMenuItemNotFound);
    return PostAndWait(context, window, WM_COMMAND, static_cast<UINT>(command)) ||
           context.Fail(Error::MenuCommandNotPosted);
}

enum class MenuKind { Window, CommandBars };

bool DoSendMenusToEx(InterpreterContext& context, Text<char> name, Text<char> path, Text<char> progId, MenuKind kind) {
    if (kind == MenuKind::Window) return DoSendMenusTo(context, name, path);
    if (kind != MenuKind::CommandBars || (!name.empty() && !DoWinActivate(context, name))) return false;
    return RunCommandBarMenu(context, progId, path) || context.Fail(Error::WindowMenuItemNotFound);
}

bool IsBroadcast(HWND window) {
    return window == HWND_BROADCAST || window == HWND_TOPMOST;
}

}  // namespace

template <typename Char>
int32_t DoSendMessage(InterpreterContext& context, Text<char> name, uint32_t message, uint32_t wParam,
                      Text<Char> text) {
    if (kIsWide<Char> && !Platform.IsWinNT) return context.Fail(Error::NotInThisWindowsVersion);
    if (!IsWinId(name) && !IsIntegerText(name)) return context.Fail(Error::SendMessageBadWindow);
    const HWND window = IsWinId(name) ? WinIdToHandle(name) : IntToHandle<HWND>(TextToInt(Trim(name)));
    if (!IsWindow(window) && !IsBroadcast(window)) return 0;

    // Scripts count on only the low word being passed. WM_GETTEXT and its like write that many characters.
    const WORD number = LOWORD(wParam);
    String<Char> buffer(text);
    buffer.resize(std::max<size_t>(text.size(), number) + 1);
    const auto send = ForChar<Char>(SendMessageA, SendMessageW);
    return static_cast<int32_t>(send(window, message, number, reinterpret_cast<LPARAM>(buffer.data())));
}

template int32_t DoSendMessage(InterpreterContext&, Text<char>, uint32_t, uint32_t, Text<char>);

int32_t FindMenuItemByPath(std::string_view path, HMENU menu) {
    return SearchMenu(menu, LettersAndDigits(path, '\\'), "", 1);
}

BUILTIN(SendMenusTo, Bind<DoSendMenusTo>);
BUILTIN(SendMenusToEx, Bind<DoSendMenusToEx>);
BUILTIN(SendMessageA, Bind<DoSendMessage<char>>);
BUILTIN(SendMessageW, Bind<DoSendMessage<wchar_t>>);

}  // namespace zor
