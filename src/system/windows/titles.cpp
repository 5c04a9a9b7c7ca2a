// Reading and setting the titles and texts of windows.
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

template <typename Char>
bool DoWinTitle(InterpreterContext& context, Text<Char> name, Text<Char> title) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::WinTitleNotFound);
    ForChar<Char>(SetWindowTextA, SetWindowTextW)(window, String<Char>(Cut(title, kMaxTextLength)).c_str());
    return true;
}

template <typename Char>
String<Char> DoWinName(InterpreterContext& context) {
    return WindowTitle<Char>(context.Host.MainWindow);
}

template <typename Char>
String<Char> DoWinGetActive() {
    return WindowTitle<Char>(GetForegroundWindow());
}

template <typename Char>
String<Char> DoFindWindow(Text<Char> windowClass) {
    if (!FitsLimit(windowClass, kMaxClassName)) return {};
    return WindowTitle<Char>(ForChar<Char>(FindWindowA, FindWindowW)(windowClass.c_str(), nullptr));
}

template <typename Char>
std::string DoWinIdGet(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::WinIdGetNotFound);
    return MakeWinId(window);
}

/// Only its style tells the text of a message box from the icon, which is a static control too.
bool IsMessageText(HWND control) {
    constexpr LONG kStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX;
    return (GetWindowLongA(control, GWL_STYLE) & ~SS_EDITCONTROL) == kStyle;
}

std::string DoMsgTextGet(Text<char> title) {
    constexpr char kDialogClass[] = "#32770";
    if (title.size() > kMaxTextLength) return {};  // as no title pattern is longer
    const HWND box = IsWinId(title) ? WinIdToHandle(title) : FindWindowA(kDialogClass, title.c_str());
    return WindowTitle<char>(FindSibling(GetWindow(box, GW_CHILD), IsMessageText));
}

}  // namespace

BUILTIN(FindWindow, Quiet(ByPlatform<TWINS(DoFindWindow)>));
BUILTIN(MsgTextGet, Quiet(Bind<DoMsgTextGet>));
BUILTIN(WinGetActive, Quiet(ByPlatform<TWINS(DoWinGetActive)>));
BUILTIN(WinIdGet, ByPlatform<TWINS(DoWinIdGet)>);
BUILTIN(WinName, Quiet(ByPlatform<TWINS(DoWinName)>));
BUILTIN(WinTitle, ByPlatform<TWINS(DoWinTitle)>);

}  // namespace zor
