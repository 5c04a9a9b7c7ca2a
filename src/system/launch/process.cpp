#include "system/launch/process.h"

#include "base/system_limits.h"
#include "engine/pump.h"
#include "interaction/event_sound.h"
#include "system/launch/logon.h"

namespace zor {
namespace {

constexpr int32_t kNoExitCode = 99999;

/// The arguments that all ways of creating a process share.
template <typename Char>
struct Creation {
    String<Char> Command;
    const Char* Directory;
    DWORD Flags;
    TypeForChar<Char, STARTUPINFOA, STARTUPINFOW> Startup{};
};

/// Runs a system function that fills in the process information.
template <typename Create>
Launch Attempt(Create create) {
    PROCESS_INFORMATION process{};
    SetLastError(ERROR_SUCCESS);
    if (!create(&process)) return {.ErrorCode = GetLastError()};

    const OwnedHandle thread(process.hThread);
    return {.Started = true, .Process = OwnedHandle(process.hProcess), .ProcessId = process.dwProcessId};
}

template <typename Char>
Launch CreateAsCaller(Creation<Char> creation) {
    return Attempt([&](PROCESS_INFORMATION* process) {
        return ForChar<Char>(CreateProcessA, CreateProcessW)(nullptr, creation.Command.data(), nullptr, nullptr, FALSE,
                                                             creation.Flags, nullptr, creation.Directory,
                                                             &creation.Startup, process);
    });
}

template <typename Char>
Launch CreateWithUserToken(InterpreterContext& context, Creation<Char> creation) {
    String<Char> desktop = LITERAL(Char, "winsta0\\default");
    if (context.State<UserTokenState>().UserTokenFlags & kInteractiveDesktop) {
        creation.Startup.lpDesktop = desktop.data();
        creation.Flags |= CREATE_NEW_CONSOLE;
    }
    return Attempt([&](PROCESS_INFORMATION* process) {
        return ForChar<Char>(CreateProcessAsUserA, CreateProcessAsUserW)(
            context.Host.UserToken, nullptr, creation.Command.data(), nullptr, nullptr, FALSE, creation.Flags, nullptr,
            creation.Directory, &creation.Startup, process);
    });
}

std::optional<std::wstring> ComputerName() {
    wchar_t name[256];
    DWORD length = std::size(name);
    if (!GetComputerNameW(name, &length)) return std::nullopt;
    return std::wstring(name, length);
}

/// From Windows XP service pack 2 on, the system account may not use CreateProcessWithLogonW.
bool SystemMayRefuseLogon() {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return false;
    return Platform.OsMinorVersion >= 2 || (Platform.OsMinorVersion == 1 && version.wServicePackMajor >= 2);
}

/// Logs the account on in this process for the length of one creation. The host's token is set aside meanwhile.
Launch CreateAfterOwnLogon(InterpreterContext& context, const Creation<wchar_t>& creation, const Credentials& logon) {
    UserTokenState& state = context.State<UserTokenState>();
    const Restore token(context.Host.UserToken, nullptr);
    const Restore flags(state.UserTokenFlags);
    const Restore station(state.SavedWindowStation, nullptr);

    const std::wstring domain = (logon.Domain == L"." ? ComputerName() : std::nullopt).value_or(logon.Domain.str());
    if (!LogonAsUser(context, domain, logon.User, logon.Password)) return {};
    const ScopeExit logOff([&] { EndLogon(context); });
    return context.Host.UserToken ? CreateWithUserToken(context, creation) : Launch{};
}

/// A second try that fails is reported with the error of the first.
Launch CreateWithLogon(InterpreterContext& context, const Creation<wchar_t>& creation, const Credentials& logon) {
    const auto create = LogonEntries().CreateWithLogon;
    if (!create) return {.ErrorCode = ERROR_CALL_NOT_IMPLEMENTED};
    const auto attempt = [&](const wchar_t* domain, const wchar_t* password) {
        Creation<wchar_t> own = creation;
        return Attempt([&](PROCESS_INFORMATION* process) {
            return create(logon.User.c_str(), domain, password, logon.LogonFlags, nullptr, own.Command.data(),
                          own.Flags, nullptr, own.Directory, &own.Startup, process);
        });
    };

    Launch first = attempt(logon.Domain.c_str(), logon.Password.c_str());
    Launch second;
    if (first.ErrorCode == ERROR_LOGON_FAILURE && logon.Domain == L".") {
        if (const auto computer = ComputerName()) second = attempt(computer->c_str(), logon.Password.c_str());
    } else if (first.ErrorCode == ERROR_LOGON_FAILURE && logon.Password.empty()) {
        second = attempt(logon.Domain.c_str(), nullptr);
    } else if (first.ErrorCode == ERROR_ACCESS_DENIED && !logon.User.empty() && SystemMayRefuseLogon()) {
        second = CreateAfterOwnLogon(context, creation, logon);
    }
    return std::move(second.Started ? second : first);
}

}  // namespace

template <typename Char>
Launch CreateLaunchProcess(InterpreterContext& context, String<Char> command, Text<Char> directory, int show,
                           const Credentials* logon) {
    if (!FitsLimit(command, kMaxCommandLine)) return {.ErrorCode = kCommandTooLong};

    Creation<Char> creation{std::move(command), OrNull(directory), static_cast<DWORD>(context.Settings.LaunchFlags)};
    creation.Startup.cb = sizeof creation.Startup;
    creation.Startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    creation.Startup.wShowWindow = static_cast<WORD>(show);

    if (!logon) return context.Host.UserToken ? CreateWithUserToken(context, creation) : CreateAsCaller(creation);
    if constexpr (kIsWide<Char>) return CreateWithLogon(context, creation, *logon);
    return {.ErrorCode = ERROR_CALL_NOT_IMPLEMENTED};
}

template Launch CreateLaunchProcess(InterpreterContext&, std::string, Text<char>, int, const Credentials*);
template Launch CreateLaunchProcess(InterpreterContext&, std::wstring, Text<wchar_t>, int, const Credentials*);

void AnnounceLaunch(InterpreterContext& context, int show) {
    context.Settings.LastRunExitCode = kNoExitCode;
    if (context.Settings.SoundsEnabled && show != SW_HIDE) PlayEventSound(context, "StartProgram");
}

void AwaitLaunch(InterpreterContext& context, const Launch& launch, bool untilItEnds) {
    const HANDLE process = launch.Process.get();
    if (!process) return;
    if (context.Settings.InputIdleWait != 0) WaitForInputIdle(process, context.Settings.InputIdleWait);
    if (!untilItEnds) return;

    WaitWithPump(context, process, INFINITE);
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process, &exitCode)) context.Settings.LastRunExitCode = static_cast<int32_t>(exitCode);
}

}  // namespace zor
