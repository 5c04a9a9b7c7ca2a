#include "engine/pump.h"

#include "base/paths.h"
#include "engine/services.h"

namespace zor {
namespace {

constexpr DWORD kPauseAfterMessage = 20;

/// Ctrl+Break pressed over another program's window sends us no message, so a wait looks for it this often.
constexpr DWORD kBreakPollInterval = 200;

void Dispatch(MSG& message) {
    HWND target = message.hwnd;
    if (target && (GetWindowLongA(target, GWL_STYLE) & WS_TABSTOP)) target = GetParent(target);
    if (target && IsWindow(target) && IsDialogMessageA(target, &message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

bool Pump(InterpreterContext& context, DWORD pause) {
    context.PumpDue = false;
    if (context.Run.DialogProcFlags & kPumpSuspended) return false;

    bool idle = true;
    for (MSG message; !context.Stop.StopFlag && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
        idle = false;
        Dispatch(message);
        CheckUserBreak(context);
        Sleep(pause);
    }
    if (idle) CheckUserBreak(context);
    context.LastPumpTick = GetTickCount();
    return true;
}

}  // namespace

void PumpMessages(InterpreterContext& context) {
    if (Pump(context, kPauseAfterMessage) && !context.Run.ExclusiveMode) Sleep(0);
}

void PumpMessagesFast(InterpreterContext& context) {
    Pump(context, 0);
}

void PumpWhenDue(InterpreterContext& context) {
    const bool hostListens = context.Host.HookBits & (ZOR_HOOK_POLL | ZOR_HOOK_LINE);
    if (!context.PumpDue && !hostListens && GetTickCount() == context.LastPumpTick) return;
    (context.Run.ExclusiveMode ? PumpMessagesFast : PumpMessages)(context);
}

void CheckUserBreak(InterpreterContext& context) {
    if (!(context.Settings.BreakFlags & kIgnoreCtrlBreak) && IsKeyPressed(VK_CONTROL) && IsKeyPressed(VK_CANCEL)) {
        context.Stop.StopFlag = true;
        context.Stop.StopReport = true;
    }
    if (context.Host.HookBits & ZOR_HOOK_POLL) {
        const auto empty = reinterpret_cast<intptr_t>("");
        NotifyHost(context, HostRequest::Poll, "1", {empty, empty, empty, empty});
    }
}

bool WaitWithPump(InterpreterContext& context, HANDLE object, DWORD milliseconds) {
    const DWORD objects = object ? 1 : 0;
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; !context.Stop.StopFlag;) {
        // With the pump suspended nothing takes the messages, and they would end every wait at once.
        const bool pumping = !(context.Run.DialogProcFlags & kPumpSuspended);
        const DWORD slice = std::min(milliseconds - elapsed, kBreakPollInterval);
        const DWORD woken = MsgWaitForMultipleObjects(objects, &object, FALSE, slice, pumping ? QS_ALLINPUT : 0);
        if (object && (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED)) return woken == WAIT_OBJECT_0;

        if (milliseconds != INFINITE && woken == WAIT_TIMEOUT && slice == milliseconds - elapsed) break;
        (pumping ? PumpMessages : CheckUserBreak)(context);
        if (milliseconds == INFINITE) continue;
        elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) break;
    }
    return object && WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
}

void TimedWait(InterpreterContext& context, DWORD milliseconds) {
    if (milliseconds > 0) WaitWithPump(context, nullptr, milliseconds);
    Sleep(0);
}

void NotifyHost(InterpreterContext& context, HostRequest request, const char* text, std::array<intptr_t, 4> values) {
    const std::string directory = GetCurDir<char>();

    FiveTexts texts{text};
    std::ranges::transform(values, texts.begin() + 1,
                           [](intptr_t value) { return reinterpret_cast<const char*>(value); });
    Value answer(context);
    CallExtenderFunction(context, static_cast<Token>(request), answer, texts);

    if (!directory.empty()) {
        const Restore error(context.ErrorNumber);
        ChangeDir(context, directory);
    }
}

}  // namespace zor
