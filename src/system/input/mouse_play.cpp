// MousePlay: moving the cursor smoothly, dragging, and clicking at the end.
#include <cmath>

#include "engine/builtin.h"
#include "engine/pump.h"
#include "system/input/key_state.h"
#include "system/input/mouse.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"
#include "system/windows/virtual_units.h"

namespace zor {
namespace {

/// A button and the flags that click and double-click it; its HeldFlag drags with it.
struct ButtonFlags {
    const MouseButton& Button;
    int32_t Click, DoubleClick;
};

constexpr ButtonFlags kButtonFlags[] = {
    {kLeftButton, 0x20, 0x40}, {kMiddleButton, 0x80, 0x100}, {kRightButton, 0x200, 0x400}};

/// What the flags ask for, in physical buttons.
struct ButtonPlan {
    ButtonSet Dragged, Clicked, DoubleClicked;
};

ButtonPlan PlanButtons(int32_t flags) {
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON);
    ButtonPlan plan;
    for (size_t index = 0; index < std::size(kButtonFlags); ++index) {
        const ButtonFlags& asked = kButtonFlags[index];
        const MouseButton& physical = kButtonFlags[swapped ? std::size(kButtonFlags) - 1 - index : index].Button;
        if (flags & asked.Button.HeldFlag) plan.Dragged.Add(physical);
        if (flags & asked.Click) plan.Clicked.Add(physical);
        if (flags & asked.DoubleClick) plan.DoubleClicked.Add(physical);
    }
    return plan;
}

/// The nearest integer; exactly one half goes toward zero.
double RoundedDivide(double dividend, double divisor) {
    const double quotient = dividend / divisor;
    return std::copysign(std::ceil(std::fabs(quotient) - 0.5), quotient);
}

std::optional<LONG> ParseCoordinate(std::string_view text) {
    text = TrimLeft(text);
    if (text.empty() || IsBlank(text.back()) || !IsIntegerText(text)) return std::nullopt;
    return TextToInt(text);
}

/// Two integers, separated by TABs, by bars or by blanks. Further items are ignored.
std::optional<POINT> ParseXYString(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const size_t end = text.find_first_of("\t| ");
    const size_t second = end == npos ? npos : text.find_first_not_of(text[end], end);
    if (second == npos) return std::nullopt;

    const auto x = ParseCoordinate(text.substr(0, end));
    const auto y = ParseCoordinate(text.substr(second, text.find(text[end], second) - second));
    if (!x || !y) return std::nullopt;
    return POINT{*x, *y};
}

/// Where a window is on the screen or, if it is minimised, where it will be when it is restored.
POINT RestoredOrigin(HWND window) {
    if (window == GetDesktopWindow() || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
        return TopLeft(WindowRect(window));

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return {};
    const bool maximised = placement.showCmd == SW_SHOWMAXIMIZED ||
                           (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
    const POINT origin = maximised ? placement.ptMaxPosition : TopLeft(placement.rcNormalPosition);

    // Only a tool window's placement is relative to the screen; any other's is relative to the work area.
    RECT workArea{};
    if ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ||
        !SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0))
        return origin;
    OutputDebugStringA("Using adjusted window rectangle.\n");
    return origin + TopLeft(workArea);
}

void SendMouseEvent(DWORD flags, LONG x = 0, LONG y = 0) {
    if (flags == 0) return;
    const auto sendInput =
        Platform.IsWin2000OrLater ? SystemFunction<decltype(SendInput)>("USER32.DLL", "SendInput") : nullptr;
    if (!sendInput) return mouse_event(flags, x, y, 0, 0);

    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    sendInput(1, &input, sizeof input);
}

/// The way along one axis, in the units of absolute mouse events: 0 to 65535 across the primary screen.
class Axis {
public:
    /// `desktop` is the extent of all monitors together.
    Axis(LONG cursor, LONG origin, LONG units, LONG screen, LONG desktop)
        : start_(cursor * kExtent / screen),
          target_(
              RoundedDivide((origin + RoundedDivide(double{1} * units * screen, kVirtualExtent)) * kExtent, screen)),
          largest_(Platform.IsWin2000OrLater ? RoundedDivide(desktop * kExtent, screen) : kExtent) {}

    /// The position after that share of the way.
    LONG At(double share) const {
        return static_cast<LONG>(std::clamp(share < 1 ? start_ + (target_ - start_) * share : target_, 0.0, largest_));
    }

private:
    static constexpr double kExtent = 65535;
    const double start_, target_, largest_;
};

bool MousePlayMove(InterpreterContext& context, POINT units, Text<char> parent, Text<char> child,
                   const ButtonSet& dragged, DWORD milliseconds) {
    constexpr int kWindowRetries = 40;
    constexpr double kStepsPerSecond = 24, kFewestSteps = 2;
    if (!WindowAtCursor(context).Window) return false;
    const auto windows = FindMouseWindow(context, parent, child, kWindowRetries);
    if (!windows) return false;

    const POINT cursor = CursorPosition(), origin = RestoredOrigin(windows->Reference());
    const SIZE screen = ScreenSize();
    const Axis x(cursor.x, origin.x, units.x, screen.cx, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const Axis y(cursor.y, origin.y, units.y, screen.cy, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const double exactSteps = std::max(milliseconds * kStepsPerSecond / 1000, kFewestSteps);
    const auto steps = static_cast<DWORD>(exactSteps);
    const DWORD pause = std::max<DWORD>(milliseconds / steps, Platform.IsWin95First ? 1 : 0);

    SendMouseEvent(dragged.DownEvents);
    const ScopeExit release([&] { SendMouseEvent(dragged.UpEvents); });
    for (DWORD step = 1; step <= steps && !context.Stop.StopFlag; ++step) {
        const double share = step < steps ? step / exactSteps : 1;
        SendMouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x.At(share), y.At(share));
        PumpMessages(context);
        TimedWait(context, pause);
    }
    return !context.Stop.StopFlag;
}

/// A button that dragged is clicked along with the others.
bool MousePlayClick(InterpreterContext& context, const ButtonPlan& plan, DWORD delay) {
    if (!WindowAtCursor(context).Window) return false;
    TimedWait(context, delay);
    if (context.Stop.StopFlag) return false;

    const DWORD down = plan.Clicked.DownEvents | plan.Dragged.DownEvents;
    SendMouseEvent(down);
    if (down != 0 && context.Settings.MouseClickHoldTime != 0) Sleep(context.Settings.MouseClickHoldTime);
    for (int click = 0; click < 2; ++click) {
        SendMouseEvent(plan.DoubleClicked.DownEvents);
        SendMouseEvent(plan.DoubleClicked.UpEvents);
    }
    SendMouseEvent(plan.Clicked.UpEvents | plan.Dragged.UpEvents);
    return true;
}

bool DoMousePlay(InterpreterContext& context, Text<char> coordinates, Text<char> parent, Text<char> child,
                 int32_t flags, double seconds) {
    constexpr double kLongestTime = 999999;
    constexpr DWORD kKeyHoldTime = 100;
    const auto target = ParseXYString(coordinates);
    if (!target && !coordinates.empty()) return context.Fail(Error::MousePlayBadCoordinates);
    if (!(seconds >= 0 && seconds <= kLongestTime)) return context.Fail(Error::MousePlayBadTime);

    // The time for which keys and buttons are held at the end is a part of the whole.
    const ButtonPlan plan = PlanButtons(flags);
    const DWORD keyTime = flags & (kWithCtrl | kWithShift) ? kKeyHoldTime : 0;
    const DWORD heldTime = keyTime + (plan.Clicked.DownEvents ? context.Settings.MouseClickHoldTime : 0);
    const DWORD time = std::max(static_cast<DWORD>(seconds * 1000), heldTime) - heldTime;

    const HeldKeys keys(flags);
    bool done = !target || MousePlayMove(context, *target, parent, child, plan.Dragged, time);
    if (done && (plan.Clicked.DownEvents || plan.DoubleClicked.DownEvents))
        done = MousePlayClick(context, plan, target ? 0 : time);
    TimedWait(context, keyTime);

    if (!done && !context.Stop.StopFlag) return context.FailIfClear(Error::MousePlayFailed);
    return done;
}

}  // namespace

BUILTIN(MousePlay, Bind<DoMousePlay>);

}  // namespace zor
