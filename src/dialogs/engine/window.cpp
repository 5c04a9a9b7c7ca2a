#include "dialogs/engine/window.h"

#include "com/hosting/host_window.h"
#include "dialogs/dialog_tools.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/drawing.h"
#include "dialogs/engine/notifications.h"
#include "dialogs/engine/painting.h"
#include "dialogs/engine/procedure.h"
#include "interaction/dialog_support.h"

namespace zor {
namespace {

constexpr char kClassName[] = "qr0wcdl3";
constexpr DWORD kTaskbarStyles = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

struct FrameStyle {
    DWORD Style, Extended;
};

FrameStyle FrameFor(SystemMenuStyle menu) {
    switch (menu) {
        case SystemMenuStyle::None: return {0, 0};
        case SystemMenuStyle::Close: return {WS_SYSMENU, 0};
        case SystemMenuStyle::Minimize: return {WS_SYSMENU | WS_MINIMIZEBOX, kTaskbarStyles};
        case SystemMenuStyle::Maximize: return {WS_SYSMENU | WS_MAXIMIZEBOX, 0};
        default: return {kSystemMenuStyles, kTaskbarStyles};
    }
}

void ProvideIcon(const Dialog& dialog) {
    if (!Send(dialog.Window, WM_GETICON, ICON_SMALL)) SetHostIcon(dialog.Context, dialog.Window);
}

// Opening.

RECT ScreenArea() {
    if (!Platform.IsWin98OrMe && !Platform.IsWin2000OrLater)
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

/// The middle is rounded to dialog units, so that the next dialog opens at the very same place.
void CenterUnlessOnScreen(const Dialog& dialog) {
    const RECT screen = ScreenArea();
    RECT area{}, both{};
    GetWindowRect(dialog.Window, &area);
    UnionRect(&both, &area, &screen);
    if (EqualRect(&both, &screen) && dialog.Position.x != -1 && dialog.Position.y != -1) return;

    const int width = area.right - area.left, height = area.bottom - area.top;
    const POINT corner = UnitsToPixels(
        PixelsToUnits({(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2}));
    MoveWindow(dialog.Window, corner.x, corner.y, width, height, FALSE);
}

Control* FirstToFocus(Dialog& dialog) {
    using enum ControlType;
    for (Control& control : dialog.Controls) {
        if (control.HasStyle(kStyleInvisible | kStyleDisabled) || control.Is(StaticText, VaryText, Picture, GroupBox))
            continue;
        if (!control.Is(RadioButton)) return &control;
        Control* checked = dialog.FindControl([&](const Control& other) {
            return &other >= &control && other.Checked && other.InRadioGroupOf(control) &&
                   IsWindowEnabled(other.Window);
        });
        if (checked) return checked;
    }
    return nullptr;
}

void SetFirstFocus(Dialog& dialog) {
    const Control* first = FirstToFocus(dialog);
    if (first) {
        if (first->IsEdit()) SetEditSelection(*first);
        if (first->Is(ControlType::DropListBox)) Send(first->Window, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        SetFocus(dialog.LastFocus = first->Window);
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));

    const Control* button = first && first->IsPushButton() ? first : dialog.DefaultButton;
    BOOL snaps = FALSE;
    if (button && Platform.IsWinNT && SystemParametersInfoA(SPI_GETSNAPTODEFBUTTON, 0, &snaps, 0) && snaps)
        MovePointerTo(*button);
}

bool OnCreate(Dialog& dialog) {
    CenterUnlessOnScreen(dialog);
    if (dialog.Context.Failed() || !CreateControls(dialog)) return false;
    PlayDialogSound(dialog.Context, "SystemQuestion");
    BringDialogForward(dialog.Context, dialog.Window);
    SetFirstFocus(dialog);
    return CallDialogProcedure(dialog, DialogEvent::Start) != Verdict::Ending;
}

// Running.

void RememberFocus(Dialog& dialog) {
    if (IsChild(dialog.Window, GetFocus())) dialog.LastFocus = GetFocus();
}

void OnActivate(Dialog& dialog, bool active) {
    if (!active) RememberFocus(dialog);
    if (active && dialog.LastFocus) SetFocus(dialog.LastFocus);
    // Only the dialog in front shows which button is the default.
    if (const Control* button = dialog.DefaultButton; button && button->Window)
        InvalidateRect(button->Window, nullptr, FALSE);
}

/// The interval counts from the end of the procedure, which may also have changed it or stopped the timer.
void OnTimer(Dialog& dialog) {
    KillTimer(dialog.Window, kDialogTimer);
    if (dialog.TimerInterval() <= 0 || CallDialogProcedure(dialog, DialogEvent::Timer) == Verdict::Ending) return;
    if (dialog.TimerInterval() > 0) SetTimer(dialog.Window, kDialogTimer, dialog.TimerInterval(), nullptr);
}

bool OnSystemCommand(Dialog& dialog, WPARAM command) {
    if (command == SC_MINIMIZE) RememberFocus(dialog);
    if (command != SC_CLOSE) return false;
    if (RaiseEvent(dialog, DialogEvent::Close) == Verdict::DoDefault)
        FinishDialog(dialog, dialog.Context.Settings.DialogCloseResult);
    return true;
}

bool OnMeasureItem(Dialog& dialog, MEASUREITEMSTRUCT& item) {
    const Control* list = dialog.ControlById(item.CtlID);
    if (list) item.itemHeight = std::max<UINT>(item.itemHeight, TextHeight(list->Font()));
    return list;
}

/// Nothing leaves the message to the system.
std::optional<LRESULT> HandleMessage(Dialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr WPARAM kSystemCommandBits = 0xFFF0;
    switch (message) {
        case WM_DESTROY:
            dialog.Ending = true;
            WipePasswords(dialog);
            PostMessageA(dialog.Window, kCloseDialogMessage, 0, 0);  // in case another program only sent the message
            return 0;
        case kCloseDialogMessage: DestroyWindow(dialog.Window); return 0;
        case WM_ACTIVATE:
            if (!HIWORD(wParam)) OnActivate(dialog, LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_SETCURSOR:
            if (dialog.Disabled != DisableState::Waiting) break;
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        case WM_ERASEBKGND: PaintDialogBackground(dialog, reinterpret_cast<HDC>(wParam)); return TRUE;
        case WM_DRAWITEM: {
            Control* control = lParam ? dialog.ControlById(wParam) : nullptr;
            return control && DrawControlItem(*control, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        }
        case WM_MEASUREITEM: return lParam && OnMeasureItem(dialog, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            const Control* control = dialog.ControlByWindow(reinterpret_cast<HWND>(lParam));
            const auto brush = control ? ColorControl(*control, reinterpret_cast<HDC>(wParam)) : std::nullopt;
            if (brush) return reinterpret_cast<LRESULT>(*brush);
            break;
        }
        case WM_QUERYNEWPALETTE: return RealizeDialogPalettes(dialog, false);
        case WM_PALETTECHANGED:
            return reinterpret_cast<HWND>(wParam) != dialog.Window && RealizeDialogPalettes(dialog, true);
        case WM_TIMER:
            if (wParam == kDialogTimer) OnTimer(dialog);
            return 0;
        case WM_SYSCOMMAND:
            if (OnSystemCommand(dialog, wParam & kSystemCommandBits)) return 0;
            break;
        case WM_NOTIFY:
            if (lParam) OnDialogNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_COMMAND:
            if (!dialog.Ending) OnDialogCommand(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
    }
    return std::nullopt;
}

Dialog* AttachedDialog(HWND window) {
    return reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
}

LRESULT CALLBACK DialogWndProc3(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto byDefault = [&] { return ForPlatform(DefDlgProcA, DefDlgProcW)(window, message, wParam, lParam); };
    Dialog* dialog = AttachedDialog(window);
    if (message == WM_CREATE && !dialog && lParam) {
        dialog = static_cast<Dialog*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (!dialog) return -1;
        dialog->Window = window;
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        byDefault();
        return Guarded(dialog->Context, [&] { return OnCreate(*dialog); }) ? 0 : -1;
    }
    if (!dialog) return byDefault();

    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->Window = nullptr;
    }
    const auto answer = Guarded(dialog->Context, [&] { return HandleMessage(*dialog, message, wParam, lParam); });
    return answer ? *answer : byDefault();
}

bool TranslateDialogMessage(Dialog& dialog, MSG& message) {
    const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_SYSDEADCHAR + 1;
    const bool isMouse = message.message >= WM_MOUSEFIRST && message.message <= WM_MBUTTONDBLCLK;
    if (!isKey && !isMouse) return false;
    const Control* focused = dialog.ControlByWindow(GetFocus());
    if (focused && focused->Is(ControlType::ComControl) && Send(focused->Window, kOfferInputMessage, 0, &message) == 1)
        return true;
    return ForPlatform(IsDialogMessageA, IsDialogMessageW)(dialog.Window, &message);
}

template <typename Char>
void DialogMessageLoop(Dialog& dialog) {
    const auto takes = [&dialog](MSG& message) { return TranslateDialogMessage(dialog, message); };
    if (!RunModalLoop<Char>(dialog.Context, dialog.Window, takes) || dialog.Context.Stop.StopFlag) dialog.Result = 0;
}

template <typename Char>
HWND CreateDialogWindow(Dialog& dialog) {
    constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_3DLOOK;
    const FrameStyle frame = FrameFor(dialog.SystemMenu);
    const int height = std::min<LONG>(dialog.Size.y, MAXSHORT) + GetSystemMetrics(SM_CYCAPTION);
    return ForChar<Char>(CreateWindowExA, CreateWindowExW)(
        frame.Extended, Convert<Char, char>(kClassName).c_str(), Convert<Char, wchar_t>(dialog.Caption).c_str(),
        kStyle | frame.Style, dialog.Position.x, dialog.Position.y, dialog.Size.x, height,
        dialog.Context.Host.HostWindow, nullptr, DllInstance(), &dialog);
}

}  // namespace

bool RegisterDialogClass() {
    return Platform.IsWinNT ? RegisterDialogWindowClass(ToWide(kClassName).c_str(), DialogWndProc3)
                            : RegisterDialogWindowClass(kClassName, DialogWndProc3);
}

Dialog* DialogOfWindow(HWND window) {
    char name[sizeof kClassName + 1] = "";
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
    if (reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE)) != DllInstance()) return nullptr;
    GetClassNameA(window, name, sizeof name);
    return std::string_view(name) == kClassName ? AttachedDialog(window) : nullptr;
}

void RunDialogWindow(Dialog& dialog) {
    // A dialog that a dialog procedure opens is modal to that procedure's dialog.
    const HWND parent = dialog.Context.Host.HostWindow;
    const bool blocksParent = DialogOfWindow(parent) && IsWindowEnabled(parent);
    if (blocksParent) EnableWindow(parent, FALSE);
    const ScopeExit close([&] {
        if (dialog.Window) DestroyWindow(dialog.Window);
        if (!blocksParent) return;
        EnableWindow(parent, TRUE);
        SetForegroundWindow(parent);
    });

    if (ForPlatform(CreateDialogWindow<char>, CreateDialogWindow<wchar_t>)(dialog)) {
        if (dialog.SystemMenu != SystemMenuStyle::None) ProvideIcon(dialog);
        ForPlatform(DialogMessageLoop<char>, DialogMessageLoop<wchar_t>)(dialog);
    } else if (!dialog.Ending && !dialog.Context.Failed()) {
        ReportDialogError(dialog.Context, Error::DialogCreationFailed);
    }
}

void SetSystemMenuStyle(Dialog& dialog, SystemMenuStyle style) {
    const HWND window = dialog.Window;
    const FrameStyle frame = FrameFor(style);
    SetWindowLongA(window, GWL_STYLE, (GetWindowLongA(window, GWL_STYLE) & ~kSystemMenuStyles) | frame.Style);
    SetWindowLongA(window, GWL_EXSTYLE, (GetWindowLongA(window, GWL_EXSTYLE) & ~kTaskbarStyles) | frame.Extended);
    if (std::exchange(dialog.SystemMenu, style) == SystemMenuStyle::None) ProvideIcon(dialog);
    if (IsWindowVisible(window))
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MovePointerTo(const Control& control) {
    RECT area{}, arrows{};
    GetWindowRect(control.Window, &area);
    if (control.Arrows && GetWindowRect(control.Arrows, &arrows)) area.right = arrows.right;

    // Absolute mouse positions run from 0 to 65535 across the primary screen.
    const auto scale = [](int first, int last, int metric) {
        return MulDiv((first + last) / 2, MAXWORD, GetSystemMetrics(metric) - 1);
    };
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi = {scale(area.left, area.right, SM_CXSCREEN),
                scale(area.top, area.bottom, SM_CYSCREEN),
                0,
                MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                0,
                0};
    if (!Platform.IsWin2000OrLater) return mouse_event(input.mi.dwFlags, input.mi.dx, input.mi.dy, 0, 0);
    if (const auto sendInput = SystemFunction<decltype(SendInput)>("USER32.DLL", "SendInput"))
        sendInput(1, &input, sizeof input);
}

}  // namespace zor
