#include "system/windows/activation.h"

#include "engine/builtin.h"
#include "engine/pump.h"
#include "interaction/foreground.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

constexpr DWORD kActivationPause = 50;

bool IsOwnedBy(HWND window, HWND owner) {
    do {
        window = GetWindow(window, GW_OWNER);
    } while (window && window != owner);
    return window != nullptr;
}

/// The dialog that a disabled window waits for.
HWND FindBlockingDialog(HWND owner) {
    return FindSibling(GetTopWindow(nullptr),
                       [owner](HWND window) { return TakesInput(window) && IsOwnedBy(window, owner); });
}

void ForceForScript(InterpreterContext& context, HWND window) {
    if (context.Settings.ScriptActivationMethod != 0) ForceForeground(context, window, ActivationFor::Script);
}

void ActivateEnabled(InterpreterContext& context, HWND window) {
    SetForegroundWindow(window);
    // SetFocus with no window would take the keyboard away from a window of our own.
    if (const HWND child = GetTopWindow(window)) SetFocus(child);
    TimedWait(context, kActivationPause);

    if (!IsIconic(window)) {
        ForceForScript(context, window);
    } else if (window == context.Host.MainWindow) {
        ShowWindow(window, SW_RESTORE);
    } else {
        PostAndWait(context, window, WM_SYSCOMMAND, SC_RESTORE);
    }
}

bool ActivateDisabled(InterpreterContext& context, HWND window) {
    const HWND dialog = FindBlockingDialog(window);
    if (!dialog) return false;
    SetForegroundWindow(window);
    TimedWait(context, kActivationPause / 2);
    const HWND control = GetTopWindow(dialog);
    SetForegroundWindow(control ? control : dialog);
    TimedWait(context, kActivationPause);
    ForceForScript(context, dialog);
    return true;
}

Activation NotFound(InterpreterContext& context, MessageId error) {
    context.Fail(error);
    return Activation::NotFound;
}

template <typename Char>
bool DoWinActivChild(InterpreterContext& context, Text<Char> parent, Text<Char> child) {
    return ActivateNamedChild(context, parent, child) != Activation::ChildDisabled;
}

}  // namespace

bool PostAndWait(InterpreterContext& context, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageA(window, message, wParam, lParam)) return false;
    TimedWait(context, context.Settings.WindowActionDelay);
    return true;
}

bool ActivateWindow(InterpreterContext& context, HWND window) {
    if (!IsWindowEnabled(window)) return ActivateDisabled(context, window);
    ActivateEnabled(context, window);
    return true;
}

void ActivateChildWindow(HWND child) {
    SendMessageA(child, WM_CHILDACTIVATE, 0, 0);
    SendMessageA(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    SendMessageA(child, WM_CHILDACTIVATE, 0, 0);
}

template <typename Char>
Activation ActivateNamedWindow(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return NotFound(context, Error::WinActivateNotFound);
    return ActivateWindow(context, window) ? Activation::Done : Activation::Disabled;
}

template <typename Char>
Activation ActivateNamedChild(InterpreterContext& context, Text<Char> parentName, Text<Char> childName) {
    const HWND parent = FindWindowDefaultWait(context, parentName);
    if (!parent) return NotFound(context, Error::WinActivateNotFound);
    const HWND child = FindChildWindow<Char>(context, parent, childName);
    if (!child) return NotFound(context, Error::ActivateChildNotFound);
    if (!IsWindowEnabled(child)) return Activation::ChildDisabled;

    const bool activated = ActivateWindow(context, parent);
    ActivateChildWindow(child);
    return activated ? Activation::Done : Activation::Disabled;
}

template Activation ActivateNamedWindow(InterpreterContext&, Text<char>);
template Activation ActivateNamedWindow(InterpreterContext&, Text<wchar_t>);
template Activation ActivateNamedChild(InterpreterContext&, Text<char>, Text<char>);

BUILTIN(WinActivate, ByPlatform<TWINS(DoWinActivate)>);
BUILTIN(WinActivChild, ByPlatform<TWINS(DoWinActivChild)>);
BUILTIN(WinActiveChild, ByPlatform<TWINS(DoWinActivChild)>);

}  // namespace zor
