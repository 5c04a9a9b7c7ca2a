#include "system/windows/applications.h"

#include "engine/builtin.h"
#include "engine/privileges.h"
#include "engine/pump.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"
#include "system/windows/process_list.h"

namespace zor {
namespace {

/// Half a second. False when the script is to stop.
bool Pause(InterpreterContext& context) {
    PumpMessages(context);
    TimedWait(context, 500);
    return !context.Stop.StopFlag;
}

template <typename Char>
String<Char> DoWinExeName(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::WinExeNameNotFound);
    return GetWindowExeName<Char>(context, window);
}

enum AppFlag : int32_t { kCurrentSessionOnly = 1, kByProcessId = 2 };

/// Nothing when the search fails.
std::optional<bool> IsAppRunning(InterpreterContext& context, Text<char> program, int32_t flags) {
    if (flags & kByProcessId) return IsProcessRunning(TextToInt(program));
    const auto process = FindProcess(context, program, flags & kCurrentSessionOnly);
    return process ? std::optional(*process != 0) : std::nullopt;
}

bool DoAppExist(InterpreterContext& context, Text<char> program, std::optional<int32_t> givenFlags,
                std::optional<int32_t> givenRetries) {
    constexpr int32_t kUsualRetries = 7;
    const int32_t flags = givenFlags.value_or(0);
    for (int32_t retries = givenRetries.value_or(kUsualRetries);; --retries) {
        const auto running = IsAppRunning(context, program, flags);
        if (running != false) return running.has_value();
        // A program may still be starting; a process id that is not in use will not come.
        if ((flags & kByProcessId) || !Pause(context) || retries <= 0) return false;
    }
}

bool DoAppWaitClose(InterpreterContext& context, Text<char> program, std::optional<int32_t> flags,
                    std::optional<int32_t> retries) {
    if (!DoAppExist(context, program, flags, retries)) return false;
    while (Pause(context)) {
        const auto running = IsAppRunning(context, program, flags.value_or(0));
        if (running != true) return running.has_value();
    }
    return false;
}

bool EndByMessage(InterpreterContext& context, HWND window, UINT message, WPARAM wParam) {
    SendMessageA(window, message, wParam, 0);
    return Pause(context) && !IsWindow(window);
}

bool EndProcess(InterpreterContext& context, DWORD id) {
    if (id == 0) return false;
    if (Platform.IsWinNT) EnablePrivilege(context, "SeDebugPrivilege");
    const OwnedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    return process && TerminateProcess(process.get(), 0);
}

}  // namespace

template <typename Char>
bool DoTerminateApp(InterpreterContext& context, Text<Char> name, Termination type, int32_t flag) {
    constexpr WPARAM kTerminateCommand = 0x540;
    constexpr UINT kTerminateMessage = WM_USER + 24;
    if (type == Termination::ProcessOfProgram)
        return EndProcess(context, FindProcess(context, name, flag == kCurrentSessionOnly).value_or(0));

    const HWND window = LookupWindow<Char>(context, name);
    if (!IsWindow(window)) return context.Fail(Error::IntControlWindowNotFound);
    switch (type) {
        case Termination::BySystemCommand:
            if (window != context.Host.MainWindow)
                return EndByMessage(context, window, WM_SYSCOMMAND, kTerminateCommand);
            context.Fail(Error::Exit);
            return true;
        case Termination::ByPrivateMessage: return EndByMessage(context, window, kTerminateMessage, 0);
        case Termination::ProcessOfWindow: return EndProcess(context, ProcessOfWindow(window));
        default: return context.Fail(Error::TerminateAppBadType);
    }
}

template <typename Char>
bool DoWinWaitReady(InterpreterContext& context, Text<Char> name, uint32_t milliseconds) {
    const HWND window = LookupWindow<Char>(context, name);
    if (!window) return context.Fail(Error::IntControlWindowNotFound);
    return WaitWindowInputIdle(context, window, milliseconds);
}

template bool DoTerminateApp(InterpreterContext&, Text<char>, Termination, int32_t);
template bool DoWinWaitReady(InterpreterContext&, Text<char>, uint32_t);

bool WaitWindowInputIdle(InterpreterContext& context, HWND window, DWORD milliseconds) {
    constexpr DWORD kSlice = 100;
    const OwnedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, ProcessOfWindow(window)));
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; process && IsWindow(window);) {
        const DWORD outcome = WaitForInputIdle(process.get(), std::min(milliseconds - elapsed, kSlice));
        if (outcome != WAIT_TIMEOUT) return outcome == 0;
        PumpMessages(context);
        if (milliseconds != INFINITE) elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds || context.Stop.StopFlag) break;
    }
    return false;
}

BUILTIN(AppExist, Bind<DoAppExist>);
BUILTIN(AppWaitClose, Bind<DoAppWaitClose>);
BUILTIN(TerminateApp, ByPlatform<TWINS(DoTerminateApp)>);
BUILTIN(WinExeName, ByPlatform<TWINS(DoWinExeName)>);
BUILTIN(WinWaitReady, ByPlatform<TWINS(DoWinWaitReady)>);

}  // namespace zor
