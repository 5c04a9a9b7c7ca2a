#include "system/input/mouse.h"

#include "engine/builtin.h"
#include "engine/pump.h"
#include "system/input/key_state.h"
#include "system/windows/activation.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"
#include "system/windows/virtual_units.h"

namespace zor {
namespace {

constexpr MouseButton kButtons[] = {kLeftButton, kRightButton, kMiddleButton};

POINT InClientArea(HWND window, POINT point) {
    ScreenToClient(window, &point);
    return point;
}

POINT OriginOf(HWND window) {
    return TopLeft(WindowRect(window));
}

std::string VirtualText(POINT pixels, SIZE area = ScreenSize()) {
    return NumberPairText(ToVirtual(pixels, area, Rounding::Nearest));
}

HWND TopLevelWindowOf(HWND window) {
    while ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && GetParent(window)) window = GetParent(window);
    return window;
}

/// The outermost parent or owner that takes input, not looking past one that does not.
HWND WindowToActivate(HWND window) {
    HWND found = nullptr;
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
        if (TakesInput(parent)) {
            found = parent;
        } else if (found) {
            break;
        }
    }
    return found ? found : window;
}

// MouseInfo.

enum class MouseRequest : uint32_t {
    WindowTitle,
    TopWindowTitle,
    VirtualPosition,
    PixelPosition,
    Buttons,
    InClientByScreen,
    InClientByClient,
    InWindowByScreen,
    ButtonsNow,
    TopWindowId,
};

/// The left, middle and right button are the bits of one digit.
std::string ButtonDigit(bool (*isDown)(int)) {
    return IntToText(isDown(VK_LBUTTON) << 2 | isDown(VK_MBUTTON) << 1 | isDown(VK_RBUTTON));
}

std::string WindowInfo(MouseRequest request, POINT cursor) {
    const HWND window = WindowFromPoint(cursor);
    if (!window) return {};
    const HWND top = TopLevelWindowOf(window);
    switch (request) {
        case MouseRequest::WindowTitle: return WindowTitle<char>(window);
        case MouseRequest::TopWindowTitle: return WindowTitle<char>(top);
        case MouseRequest::InClientByScreen: return VirtualText(InClientArea(top, cursor));
        case MouseRequest::InClientByClient: return VirtualText(InClientArea(top, cursor), ClientSize(top));
        case MouseRequest::InWindowByScreen: return VirtualText(cursor - OriginOf(top));
        default: return MakeWinId(top);
    }
}

std::string DoMouseInfo(InterpreterContext& context, MouseRequest request) {
    if (request > MouseRequest::TopWindowId) return context.Fail(Error::BadMouseInfoRequest);
    const POINT cursor = CursorPosition();
    switch (request) {
        case MouseRequest::VirtualPosition:
            return NumberPairText(ToVirtual(cursor, ScreenSize(), Rounding::TowardZero));
        case MouseRequest::PixelPosition: return NumberPairText(cursor);
        case MouseRequest::Buttons: return ButtonDigit([](int button) { return GetKeyState(button) < 0; });
        case MouseRequest::ButtonsNow: return ButtonDigit(IsMouseButtonPressed);
        default: return WindowInfo(request, cursor);
    }
}

// Moving. The units are the screen's, also where the origin is a window's.

bool DoMouseMove(InterpreterContext& context, LONG x, LONG y, Text<char> parent, Text<char> child) {
    const auto windows = FindMouseWindow(context, parent, child);
    if (!windows) return false;
    const POINT target = OriginOf(windows->Reference()) + ToPixels(POINT{x, y}, ScreenSize(), Rounding::TowardZero);
    SetCursorPos(target.x, target.y);
    return true;
}

std::string DoMouseCoords(InterpreterContext& context, Text<char> parent, Text<char> child) {
    const auto windows = FindMouseWindow(context, parent, child);
    return windows ? VirtualText(CursorPosition() - OriginOf(windows->Reference())) : "";
}

// Clicking. The messages of every button follow each other as the left one's do.

constexpr UINT kToUp = WM_LBUTTONUP - WM_LBUTTONDOWN;
constexpr UINT kToDoubleClick = WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
constexpr UINT kFromNonClient = WM_LBUTTONDOWN - WM_NCLBUTTONDOWN;

LPARAM Packed(POINT point) {
    return MAKELPARAM(point.x, point.y);
}

void Click(InterpreterContext& context, const ButtonSet& buttons, int32_t modifiers) {
    const HeldKeys keys(modifiers);
    mouse_event(buttons.DownEvents | MOUSEEVENTF_ABSOLUTE, 0, 0, 0, 0);
    if (context.Settings.MouseClickHoldTime != 0) Sleep(context.Settings.MouseClickHoldTime);
    mouse_event(buttons.UpEvents | MOUSEEVENTF_ABSOLUTE, 0, 0, 0, 0);
}

void PostDoubleClick(HWND window, UINT downMessage, WPARAM keyFlags) {
    const POINT cursor = CursorPosition();
    const LPARAM inClient = Packed(InClientArea(window, cursor));
    const LRESULT part = SendMessageA(window, WM_NCHITTEST, 0, Packed(cursor));
    for (const UINT message : {downMessage, downMessage + kToDoubleClick}) {
        if (part == HTCLIENT) {
            PostMessageA(window, message, keyFlags, inClient);
        } else {
            PostMessageA(window, message - kFromNonClient, part, Packed(cursor));
        }
        PostMessageA(window, downMessage + kToUp, 0, inClient);
    }
}

/// The type of a click is the message that it causes.
bool DoMouseClick(InterpreterContext& context, uint32_t type, int32_t modifiers) {
    const auto button = std::ranges::find_if(kButtons, [type](const MouseButton& candidate) {
        return type == candidate.DownMessage || type == candidate.DownMessage + kToDoubleClick;
    });
    if (button == std::end(kButtons)) return context.Fail(Error::BadClickType);
    const ButtonSet buttons = HeldButtons(modifiers | button->HeldFlag);

    const WindowUnderCursor under = WindowAtCursor(context);
    if (!under.Window) return false;
    ActivateWindow(context, under.TopWindow);
    if (under.IsOverlaid) SendMessageA(under.Window, WM_CHILDACTIVATE, 0, 0);

    if (type == button->DownMessage) {
        Click(context, buttons, modifiers);
    } else {
        const WPARAM keys = (modifiers & kWithCtrl ? MK_CONTROL : 0) | (modifiers & kWithShift ? MK_SHIFT : 0);
        PostDoubleClick(under.Window, button->DownMessage, buttons.KeyFlags | keys);
    }
    return true;
}

/// A button's caption as the user reads it.
std::string PlainCaption(HWND button) {
    std::string caption(TrimLeft<char>(WindowTitle<char>(button)));
    std::erase(caption, '&');
    return std::string(TrimRight<char>(caption));
}

bool DoMouseClickBtn(InterpreterContext& context, Text<char> parent, Text<char> child, Text<char> caption) {
    const auto windows = FindMouseWindow(context, parent, child);
    if (!windows) return false;
    if (!windows->Parent || caption.empty()) return context.Fail(Error::MouseButtonNotFound);
    const HWND button = FindSibling(GetWindow(windows->Reference(), GW_CHILD), [caption](HWND candidate) {
        return CompareStringsNoCase(PlainCaption(candidate), caption) == 0;
    });
    if (!button) return context.Fail(Error::MouseButtonNotFound);

    ActivateWindow(context, windows->Parent);
    if (IsWindowEnabled(windows->Child)) ActivateChildWindow(windows->Child);
    PostMessageA(button, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(button, WM_LBUTTONUP, 0, 0);
    return true;
}

}  // namespace

ButtonSet HeldButtons(int32_t flags) {
    ButtonSet buttons;
    for (const MouseButton& button : kButtons) {
        if (flags & button.HeldFlag) buttons.Add(button);
    }
    return buttons;
}

POINT CursorPosition() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return cursor;
}

WindowUnderCursor WindowAtCursor(InterpreterContext& context) {
    const POINT cursor = CursorPosition();
    const HWND direct = WindowFromPoint(cursor);
    if (!direct) return context.Fail(Error::NoWindowAtCursor);

    const HWND child = ChildWindowFromPoint(direct, InClientArea(direct, cursor));
    const HWND overlaid =
        !child || child == direct ? nullptr : FindSibling(GetTopWindow(direct), [cursor](HWND sibling) {
            const RECT frame = WindowRect(sibling);
            return TakesInput(sibling) && PtInRect(&frame, cursor);
        });
    const HWND window = overlaid ? overlaid : direct;
    return {window, WindowToActivate(window), overlaid != nullptr};
}

std::optional<MouseWindows> FindMouseWindow(InterpreterContext& context, Text<char> parent, Text<char> child,
                                            int retries) {
    constexpr DWORD kRetryInterval = 200;
    if (parent.empty() && child.empty()) return MouseWindows{};
    if (parent.empty()) {
        context.Fail(Error::MouseChildWithoutParent);
        return std::nullopt;
    }

    for (; !context.Stop.StopFlag; --retries) {
        MouseWindows found{FindTopWindow<char>(context, parent)};
        if (!child.empty()) found.Child = FindChildWindow<char>(context, found.Parent, child);
        if (child.empty() ? found.Parent : found.Child) return found;
        if (retries <= 0) {
            context.Fail(found.Parent ? Error::MouseChildNotFound : Error::MouseParentNotFound);
            break;
        }
        TimedWait(context, kRetryInterval);
    }
    return std::nullopt;
}

BUILTIN(MouseClick, Bind<DoMouseClick>);
BUILTIN(MouseClickBtn, Bind<DoMouseClickBtn>);
BUILTIN(MouseCoords, Quiet(Bind<DoMouseCoords>));
BUILTIN(MouseInfo, Quiet(Bind<DoMouseInfo>));
BUILTIN(MouseMove, Bind<DoMouseMove>);

}  // namespace zor
