#include "interaction/foreground.h"

#include "engine/pump.h"

namespace zor {
namespace {

/// The values of IntControl 61 and 62.
enum class Method : int32_t {
    Plain,
    Click,
    MinimiseAndSwitch,
    LiftLockTimeout,
    AttachInput,
    DummyDialog,
};

bool CallSwitchToThisWindow(HWND window) {
    const auto switchTo = SystemFunction<decltype(SwitchToThisWindow)>("USER32.DLL", "SwitchToThisWindow");
    if (switchTo) switchTo(window, TRUE);
    return switchTo != nullptr;
}

void SetZOrder(HWND window, HWND place) {
    SetWindowPos(window, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

/// Lets the window's program take the input that is on its way, unless that program hangs.
void AwaitInputTaken(InterpreterContext& context, HWND window) {
    constexpr DWORD kPause = 25, kPatience = 250;
    for (int round = 0; round < 2; ++round) {
        TimedWait(context, kPause);
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPatience, nullptr);
    }
}

void ClickAt(InterpreterContext& context, HWND window, int x, int y) {
    POINT cursor{};
    GetCursorPos(&cursor);
    SetCursorPos(x, y);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    // Under Wine a movement that is taken late would bring the cursor to the click again.
    AwaitInputTaken(context, window);
    SetCursorPos(cursor.x, cursor.y);
}

/// Raises the window above all others and clicks on the corner of its frame, as a user would.
bool ForceByClick(InterpreterContext& context, HWND window) {
    const bool wasTopmost = GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST;
    ShowWindow(window, SW_SHOW);
    RECT frame{};
    GetWindowRect(window, &frame);
    SetZOrder(window, HWND_TOP);
    if (!wasTopmost) SetZOrder(window, HWND_TOPMOST);

    const bool switched = CallSwitchToThisWindow(window);
    if (IsWindowVisible(window) && IsWindowEnabled(window) && !IsIconic(window))
        ClickAt(context, window, frame.left + 1, frame.bottom - 1);

    if (!wasTopmost) SetZOrder(window, HWND_NOTOPMOST);
    PumpMessages(context);
    return switched;
}

bool ForceWithoutLockTimeout(HWND window) {
    const auto setTimeout = [](uintptr_t timeout) {
        SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(timeout), 0);
    };
    DWORD timeout = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    if (timeout != 0) setTimeout(0);
    const bool forced = SetForegroundWindow(window);
    if (timeout != 0) setTimeout(timeout);
    return forced;
}

/// Shares the input state (focus, active window and keys) of another thread for as long as it lives. The system
/// empties the key state of threads that join, and under Wine that of the thread that leaves too: a lock key that
/// is on then reads off, and types so, until it is pressed again. So this thread is the one that joins and leaves,
/// and both states get back the keys as it saw them before.
class [[nodiscard]] SharedInput {
public:
    explicit SharedInput(DWORD thread) {
        GetKeyState(0);  // brings the state of a thread without the focus up to date
        GetKeyboardState(keys_.data());
        thread_ = AttachThreadInput(GetCurrentThreadId(), thread, TRUE) ? thread : 0;
        if (thread_) SetKeyboardState(keys_.data());
    }
    SharedInput(const SharedInput&) = delete;
    ~SharedInput() {
        if (!thread_) return;
        AttachThreadInput(GetCurrentThreadId(), thread_, FALSE);
        SetKeyboardState(keys_.data());
    }

    bool IsShared() const { return thread_ != 0; }

private:
    std::array<BYTE, 256> keys_{};
    DWORD thread_;
};

/// A thread that shares the input state of the foreground thread may give the foreground away.
bool ForceByAttaching(HWND window) {
    const HWND front = GetForegroundWindow();
    bool forced = false;
    {
        const SharedInput shared(front ? GetWindowThreadProcessId(front, nullptr) : 0);
        forced = SetForegroundWindow(window);
        if (!shared.IsShared()) return forced;
    }
    // Under Wine the foreground may go back with the thread that leaves.
    return GetForegroundWindow() == window ? forced : SetForegroundWindow(window) != FALSE;
}

bool Force(InterpreterContext& context, HWND window, Method method);

INT_PTR CALLBACK DummyDlgProc(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
    constexpr UINT_PTR kCloseTimer = 4;
    if (message == WM_INITDIALOG) {
        if (!SetTimer(dialog, kCloseTimer, 0, nullptr)) EndDialog(dialog, 1);

        auto& context = *reinterpret_cast<InterpreterContext*>(parameter);
        const auto method = static_cast<Method>(context.Settings.DialogActivationMethod);
        if (method > Method::Plain)
            Guarded(context, [&] { Force(context, dialog, std::min(method, Method::AttachInput)); });
        return TRUE;
    }
    if (message != WM_TIMER) return FALSE;
    KillTimer(dialog, kCloseTimer);
    EndDialog(dialog, 1);
    return TRUE;
}

/// A process that has just had an active window of its own may pass the foreground on.
void RunDummyDialog(InterpreterContext& context) {
    DialogBoxParamA(DllInstance(), "DUMMY", context.Host.HostWindow, DummyDlgProc, reinterpret_cast<LPARAM>(&context));
}

bool Force(InterpreterContext& context, HWND window, Method method) {
    switch (method) {
        case Method::Click: return ForceByClick(context, window);
        case Method::MinimiseAndSwitch: ShowWindow(window, SW_MINIMIZE); return CallSwitchToThisWindow(window);
        case Method::LiftLockTimeout: return ForceWithoutLockTimeout(window);
        case Method::DummyDialog:
            if (GetForegroundWindow() != window) RunDummyDialog(context);
            [[fallthrough]];
        case Method::AttachInput: return ForceByAttaching(window);
        default: return SetForegroundWindow(window);
    }
}

}  // namespace

bool ForceForeground(InterpreterContext& context, HWND window, ActivationFor purpose) {
    const int32_t method = purpose == ActivationFor::Script ? context.Settings.ScriptActivationMethod
                                                            : context.Settings.DialogActivationMethod;
    return method >= 0 && Force(context, window, static_cast<Method>(method));
}

decltype(BlockInput)*& BlockInputEntry() {
    static auto* entry = SystemFunction<decltype(BlockInput)>("USER32.DLL", "BlockInput");
    return entry;
}

bool AllowUserInput(InterpreterContext&, bool allow) {
    if (!(Platform.IsWin98OrMe || Platform.IsWin2000OrLater) || !BlockInputEntry()) return false;
    BlockInputEntry()(!allow);
    return true;
}

}  // namespace zor
