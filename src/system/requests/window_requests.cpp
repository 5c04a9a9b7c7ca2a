// The IntControl requests about single windows, and about the host's.
#include "engine/int_control.h"
#include "engine/pump.h"
#include "interaction/message_box.h"
#include "system/requests/messages.h"
#include "system/windows/activation.h"
#include "system/windows/applications.h"
#include "system/windows/commands.h"
#include "system/windows/lookup.h"
#include "system/windows/remote_control.h"

namespace zor {
namespace {

void ShowParameters(IntControlCall& call) {
    const HWND owner = call.Context.Host.HostWindow;
    MessageBoxTruncated(owner, call.P2, call.P1, MB_SETFOREGROUND);
    MessageBoxTruncated(owner, call.P4, call.P3, MB_SETFOREGROUND);
}

void HandOverToHost(IntControlCall& call) {
    CallExtenderFunction(call.Context, Token::FirstHost, call.Result, kNoTexts);
    call.Fail(Error::Terminated);
}

void FindWindowHandle(IntControlCall& call) {
    call.Answer(HandleToInt(FindWindowDefaultWait(call.Context, call.P1)));
}

void GetParentHandle(IntControlCall& call) {
    const auto window = IntToHandle<HWND>(call.Num1);
    call.Answer(IsWindow(window) ? HandleToInt(GetParent(window)) : 0);
}

/// A window, or all top-level windows for -1 and 65535. Null for any other number.
HWND Receiver(int32_t number) {
    const auto window = IntToHandle<HWND>(number);
    if (number == -1 || window == HWND_BROADCAST) return HWND_BROADCAST;
    return IsWindow(window) ? window : nullptr;
}

void Send(IntControlCall& call) {
    call.Answer(DoSendMessage(call.Context, call.P1, call.Num2, call.Num3, call.P4));
}

/// Scripts count on only the low word of wParam being passed.
void Post(IntControlCall& call) {
    const HWND window = Receiver(call.Num1);
    call.Answer(window && PostAndWait(call.Context, window, call.Num2, LOWORD(call.Num3), call.Num4));
}

/// The receiver gets a copy of the text, since it may write to it.
template <typename Char>
int32_t SendText(HWND window, UINT message, String<Char> text) {
    const auto send = ForChar<Char>(SendMessageA, SendMessageW);
    return static_cast<int32_t>(send(window, message, 0, reinterpret_cast<LPARAM>(text.data())));
}

template <UINT Message>
void AnnounceChange(IntControlCall& call) {
    const HWND window = Receiver(call.Num1);
    if (!window) return call.Fail(Error::IntControlWindowNotFound);
    if (Message == WM_DEVMODECHANGE && call.P2.empty()) return call.Fail(Error::DeviceNameMissing);
    // Wine garbles the text of an ANSI broadcast.
    call.Answer(Platform.IsWinNT ? SendText(window, Message, ToWide(call.P2))
                                 : SendText(window, Message, call.P2.str()));
}

template <Termination Type>
void AskToTerminate(IntControlCall& call) {
    call.Answer(DoTerminateApp(call.Context, call.P1, Type));
}

/// The types count from that of a window's process, so -2 and -1 ask the window itself to end.
void TerminateProgram(IntControlCall& call) {
    constexpr Termination kUnknown{-1};
    const int64_t type = int64_t{call.Num2} + static_cast<int64_t>(Termination::ProcessOfWindow);
    const bool known = type >= static_cast<int64_t>(Termination::BySystemCommand) &&
                       type <= static_cast<int64_t>(Termination::ProcessOfProgram);
    call.Answer(DoTerminateApp(call.Context, call.P1, known ? static_cast<Termination>(type) : kUnknown, call.Num3));
}

bool IsAnyKeyDown() {
    for (int key = 0; key <= UINT8_MAX; ++key) {
        if (GetAsyncKeyState(key) < 0) return true;
    }
    return false;
}

void WaitForReleasedKeys(IntControlCall& call) {
    constexpr DWORD kPause = 250;
    while (IsAnyKeyDown() && !call.Context.Stop.StopFlag) {
        PumpMessages(call.Context);
        TimedWait(call.Context, kPause);
    }
}

}  // namespace

INT_CONTROL(1, ShowParameters);
INT_CONTROL(8, HandOverToHost);
INT_CONTROL(20, [](IntControlCall& call) { call.Answer(HandleToInt(call.Context.Host.MainWindow)); });
INT_CONTROL(21, FindWindowHandle);
INT_CONTROL(22, Send);
INT_CONTROL(23, Post);
INT_CONTROL(24, GetParentHandle);
INT_CONTROL(36, [](IntControlCall& call) { call.Answer(DoWinWaitReady(call.Context, call.P1, call.Num2)); });
INT_CONTROL(44, [](IntControlCall& call) { call.Answer(WindowClass(IntToHandle<HWND>(call.Num1))); });
INT_CONTROL(47, AskToTerminate<Termination::BySystemCommand>);
INT_CONTROL(48, AskToTerminate<Termination::ByPrivateMessage>);
INT_CONTROL(54, [](IntControlCall& call) { call.Answer(DoWindowOnTop(call.Context, call.P1, call.Num2)); });
INT_CONTROL(56, TerminateProgram);
INT_CONTROL(59, AnnounceChange<WM_SETTINGCHANGE>);
INT_CONTROL(60, AnnounceChange<WM_DEVMODECHANGE>);
INT_CONTROL(80, WaitForReleasedKeys);

}  // namespace zor
