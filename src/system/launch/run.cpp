// The built-ins that start programs: the Run family, Print and ShellExecute.
#include <windows.h>

#include <shellapi.h>

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/texts.h"
#include "system/launch/launcher.h"
#include "system/launch/messages.h"

namespace zor {
namespace {

enum class DisplayMode : int32_t { Hidden = -1, Icon = 1, Normal, Zoomed };
enum class WaitMode : int32_t { NoWait = 33, Wait, GetProcessId, GetExitCode };

std::optional<int> ShowCommandOf(DisplayMode display) {
    switch (display) {
        case DisplayMode::Hidden: return SW_HIDE;
        case DisplayMode::Icon: return SW_MINIMIZE;
        case DisplayMode::Normal: return SW_SHOWNORMAL;
        case DisplayMode::Zoomed: return SW_MAXIMIZE;
    }
    return std::nullopt;
}

/// The longest user name and password of an account.
constexpr size_t kMaxAccountName = 256, kMaxPassword = 256;

/// A program is started with a command line of its own, and in a current folder that the system holds in
/// MAX_PATH characters. A longer one is refused before any attempt, as the attempts would refuse it.
template <typename Char>
bool FitsLaunch(Text<Char> program, Text<Char> directory, const Credentials* logon) {
    if (!FitsLimit(program, kMaxCommandLine) || !FitsLimit(directory, kMaxPath)) return false;
    return !logon || (FitsLimit(logon->User, kMaxAccountName) && FitsLimit(logon->Domain, kMaxDnsName) &&
                      FitsLimit(logon->Password, kMaxPassword));
}

template <typename Char>
int32_t RunProgram(InterpreterContext& context, Text<Char> program, Text<Char> parameters, Text<Char> directory,
                   DisplayMode display, WaitMode wait, const Credentials* logon) {
    if (wait < WaitMode::NoWait || wait > WaitMode::GetExitCode) return context.Fail(Error::BadWaitMode);
    const auto show = ShowCommandOf(display);
    if (!show) return context.Fail(Error::BadDisplayMode);
    AnnounceLaunch(context, *show);
    if (!FitsLaunch(program, directory, logon)) return context.Fail(Error::LaunchFailed);

    const Launch launch = LaunchProgram<Char>(context, {program, parameters, directory, *show, logon});
    if (!launch.Started) return 0;

    AwaitLaunch(context, launch, wait == WaitMode::Wait || wait == WaitMode::GetExitCode);
    if (wait == WaitMode::GetProcessId) return static_cast<int32_t>(launch.ProcessId);
    return wait == WaitMode::GetExitCode ? context.Settings.LastRunExitCode : 1;
}

template <typename Char>
int32_t DoRunShell(InterpreterContext& context, Text<Char> program, Text<Char> parameters, Text<Char> directory,
                   DisplayMode display, WaitMode wait) {
    return RunProgram(context, program, parameters, directory, display, wait, nullptr);
}

template <typename Char>
int32_t DoRunEnviron(InterpreterContext& context, Text<Char> program, Text<Char> parameters, DisplayMode display,
                     WaitMode wait) {
    return DoRunShell<Char>(context, program, parameters, {}, display, wait);
}

template <typename Char, DisplayMode Display, WaitMode Wait>
int32_t DoRunVariants(InterpreterContext& context, Text<Char> program, Text<Char> parameters) {
    return DoRunEnviron(context, program, parameters, Display, Wait);
}

int32_t DoRunWithLogon(InterpreterContext& context, Text<wchar_t> program, Text<wchar_t> parameters,
                       Text<wchar_t> directory, DisplayMode display, WaitMode wait, Text<wchar_t> user,
                       Text<wchar_t> domain, Text<wchar_t> password, uint32_t logonFlags) {
    if (!Platform.IsWin2000OrLater) return context.Fail(Error::RunWithLogonNotSupported);
    const Credentials logon{user, domain, password, logonFlags};
    return RunProgram(context, program, parameters, directory, display, wait, &logon);
}

/// It never waits, whatever its last argument says.
bool DoPrint(InterpreterContext& context, Text<char> file, Text<char> directory, DisplayMode display) {
    const auto show = ShowCommandOf(display);
    if (!show) return context.Fail(Error::BadDisplayMode);
    AnnounceLaunch(context, *show);
    // What the shell answers for a file or a folder that it cannot find, as it may not be handed such names.
    if (!FitsLimit(file, kMaxPath)) return context.Fail(Error::ShellFileNotFound);
    if (!FitsLimit(directory, kMaxPath)) return context.Fail(Error::ShellPathNotFound);

    const HINSTANCE answer =
        ShellExecuteA(context.Host.HostWindow, "print", file.c_str(), nullptr, OrNull(directory), *show);
    if (ShellSucceeded(answer)) return true;

    const auto error = static_cast<MessageId>(Number(Error::ShellOutOfMemory) + HandleToInt(answer));
    return context.Fail(LoadText(error).empty() ? Error::LaunchFailed : error);
}

/// The shell takes a file and a folder of MAX_PATH characters, a verb that is a registry key's name, and
/// parameters that fit a command line.
bool FitsShell(Text<char> file, Text<char> parameters, Text<char> directory, Text<char> verb) {
    return FitsLimit(file, kMaxPath) && FitsLimit(directory, kMaxPath) && FitsLimit(verb, kMaxRegistryKeyName) &&
           FitsLimit(parameters, kMaxLongText);
}

/// A failure of the shell shows only in the result.
bool DoShellExecute(InterpreterContext& context, Text<char> file, Text<char> parameters, Text<char> directory,
                    DisplayMode display, Text<char> verb) {
    if (file.empty() || !FitsShell(file, parameters, directory, verb)) return context.Fail(Error::ShellExecuteFailed);
    const int show = display == DisplayMode::Normal ? SW_SHOW : ShowCommandOf(display).value_or(SW_SHOWNORMAL);
    return ShellSucceeded(ShellExecuteA(context.Host.HostWindow, OrNull(verb), file.c_str(), parameters.c_str(),
                                        directory.c_str(), show));
}

template <DisplayMode Display, WaitMode Wait>
constexpr Builtin kRunVariant = ByPlatform<TWINS(DoRunVariants, Display, Wait)>;

}  // namespace

BUILTIN(Print, Bind<DoPrint>);
BUILTIN(Run, kRunVariant<DisplayMode::Normal, WaitMode::NoWait>);
BUILTIN(RunEnviron, ByPlatform<TWINS(DoRunEnviron)>);
BUILTIN(RunHide, kRunVariant<DisplayMode::Hidden, WaitMode::NoWait>);
BUILTIN(RunHideWait, kRunVariant<DisplayMode::Hidden, WaitMode::Wait>);
BUILTIN(RunIcon, kRunVariant<DisplayMode::Icon, WaitMode::NoWait>);
BUILTIN(RunIconWait, kRunVariant<DisplayMode::Icon, WaitMode::Wait>);
BUILTIN(RunShell, ByPlatform<TWINS(DoRunShell)>);
BUILTIN(RunWait, kRunVariant<DisplayMode::Normal, WaitMode::Wait>);
BUILTIN(RunWithLogon, Bind<DoRunWithLogon>);
BUILTIN(RunZoom, kRunVariant<DisplayMode::Zoomed, WaitMode::NoWait>);
BUILTIN(RunZoomWait, kRunVariant<DisplayMode::Zoomed, WaitMode::Wait>);
BUILTIN(ShellExecute, Bind<DoShellExecute>);

}  // namespace zor
