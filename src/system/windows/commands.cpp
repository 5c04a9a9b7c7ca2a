#include "system/windows/commands.h"

#include "engine/builtin.h"
#include "engine/evaluator.h"
#include "system/windows/activation.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

/// Another program is asked to change its window; the host's main window is changed directly.
void ChangeState(InterpreterContext& context, HWND window, WPARAM systemCommand, int showCommand) {
    if (window == context.Host.MainWindow) {
        ShowWindow(window, showCommand);
    } else {
        PostAndWait(context, window, WM_SYSCOMMAND, systemCommand);
    }
}

void Close(InterpreterContext& context, HWND window) {
    if (window != context.Host.MainWindow) PostAndWait(context, window, WM_SYSCOMMAND, SC_CLOSE);
}

void Hide(InterpreterContext&, HWND window) {
    ShowWindow(window, SW_HIDE);
}

void Iconize(InterpreterContext& context, HWND window) {
    if (!IsIconic(window)) ChangeState(context, window, SC_MINIMIZE, SW_SHOWMINNOACTIVE);
}

void Zoom(InterpreterContext& context, HWND window) {
    if (!IsZoomed(window)) ChangeState(context, window, SC_MAXIMIZE, SW_MAXIMIZE);
}

template <typename Char, void (*Act)(InterpreterContext&, HWND), MessageId kNotFound>
bool DoCommand(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(kNotFound);
    Act(context, window);
    return true;
}

/// The arguments of WinCloseNot, which stay in the line and are evaluated anew for every window.
template <typename Char>
class KeptWindows {
public:
    explicit KeptWindows(InterpreterContext& context) : context_(context), start_(context.Tokens) {}

    /// Closes the window unless an argument names it.
    bool operator()(HWND window) {
        if (!IsWindowVisible(window)) return true;
        const String<Char> title = WindowTitle<Char>(window);
        if (title.empty() || IsDosHelperTitle<Char>(title)) return true;

        const bool kept = AnyArgument(
            [&](View<Char> name) { return WinIdToHandle(name) == window || MatchPartialTitle<Char>(title, name); });
        if (context_.Failed() || context_.Stop.StopFlag) return false;
        if (!kept) Close(context_, window);
        return true;
    }

    /// Leaves the closing parenthesis as the current token.
    void StepOver() {
        AnyArgument([](View<Char>) { return false; });
    }

private:
    template <typename Predicate>
    bool AnyArgument(Predicate matches) {
        context_.Tokens = start_;
        do {
            Value argument(context_);
            if (!NextExpression(context_, argument)) return false;
            if (!ForChar<Char>(ValueToString, ValueToUnicode)(context_, argument))
                return context_.FailIfClear(Error::NotConvertibleToString);
            if (matches(argument.AsText<Char>())) return true;
        } while (context_.Tokens.Is(Token::Comma));
        if (!context_.Tokens.Is(Token::CloseParen)) context_.Fail(Error::WinCloseNotSyntax);
        return false;
    }

    InterpreterContext& context_;
    const TokenState start_;
};

}  // namespace

extern "C" BOOL CALLBACK WinEnumClose(HWND window, LPARAM context) {
    return VisitWindow<KeptWindows<char>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumCloseW(HWND window, LPARAM context) {
    return VisitWindow<KeptWindows<wchar_t>>(window, context);
}

namespace {

template <typename Char>
bool DoWinCloseNot(InterpreterContext& context) {
    KeptWindows<Char> kept(context);
    VisitTopWindows(context, kept, ForChar<Char>(WinEnumClose, WinEnumCloseW));
    if (!context.Failed()) kept.StepOver();
    return true;
}

enum class WindowState { Hidden = -1, Missing, Minimised, Normal, Maximised };

template <typename Char>
WindowState DoWinState(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return WindowState::Missing;
    if (!IsWindowVisible(window)) return WindowState::Hidden;
    return IsZoomed(window) ? WindowState::Maximised : IsIconic(window) ? WindowState::Minimised : WindowState::Normal;
}

template <typename Char>
bool DoWinIsDos(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    return IsWindow(window) ? IsDosWindow(window) : context.Fail(Error::WinIsDosNotFound);
}

HINSTANCE InstanceOf(HWND window) {
    return window ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)) : nullptr;
}

template <typename Char>
HINSTANCE DoDllHinst(InterpreterContext& context, Text<Char> name) {
    return InstanceOf(FindWindowDefaultWait(context, name));
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [name](std::string_view other) { return EqualNoCase(name, other); });
}

}  // namespace

void ShowNormally(InterpreterContext& context, HWND window) {
    if (window != context.Host.MainWindow && !IsWindowVisible(window)) {
        ShowWindow(window, SW_SHOW);
    } else {
        ChangeState(context, window, SC_RESTORE, SW_SHOWNOACTIVATE);
    }
}

bool IsDosWindow(HWND window) {
    char buffer[MAX_PATH];
    const std::string_view path(buffer, GetModuleFileNameA(InstanceOf(window), buffer, MAX_PATH));
    return IsOneOf(path.substr(FindLastChar(path, '\\') + 1), {"winoa386.mod", "winoldap.mod"}) ||
           IsOneOf(WindowClass(window), {"ConsoleWindowClass", "tty", "woa"});
}

template <typename Char>
bool DoWindowOnTop(InterpreterContext& context, Text<Char> name, int32_t mode) {
    enum { kAsk = -1, kOff, kOn };
    const HWND window = LookupWindow<Char>(context, name);
    if (!IsWindow(window)) return context.Fail(Error::IntControlWindowNotFound);
    if (mode == kAsk) return GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST;
    if (mode != kOff && mode != kOn) return false;
    return SetWindowPos(window, mode == kOn ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

template bool DoWindowOnTop(InterpreterContext&, Text<char>, int32_t);

BUILTIN(DllHinst, ByPlatform<TWINS(DoDllHinst)>);
BUILTIN(DllHwnd, ByPlatform<TWINS(FindWindowDefaultWait)>);
BUILTIN(WinClose, ByPlatform<TWINS(DoCommand, Close, Error::WinCloseWindowNotFound)>);
BUILTIN(WinCloseNot, ByPlatform<TWINS(DoWinCloseNot)>);
BUILTIN(WindowOnTop, ByPlatform<TWINS(DoWindowOnTop)>);
BUILTIN(WinHide, ByPlatform<TWINS(DoCommand, Hide, Error::WinHideNotFound)>);
BUILTIN(WinIconize, ByPlatform<TWINS(DoCommand, Iconize, Error::WinIconizeNotFound)>);
BUILTIN(WinIsDos, ByPlatform<TWINS(DoWinIsDos)>);
BUILTIN(WinShow, ByPlatform<TWINS(DoCommand, ShowNormally, Error::WinShowNotFound)>);
BUILTIN(WinState, ByPlatform<TWINS(DoWinState)>);
BUILTIN(WinZoom, ByPlatform<TWINS(DoCommand, Zoom, Error::WinZoomNotFound)>);

}  // namespace zor
