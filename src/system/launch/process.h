// Creating a process, under whichever account applies, and waiting for it.
#pragma once

#include "engine/context.h"

namespace zor {

/// The account that RunWithLogon names.
struct Credentials {
    Text<wchar_t> User, Domain, Password;
    DWORD LogonFlags;
};

/// A longer command line is refused with kCommandTooLong, because a cut one would be another command.
constexpr size_t kMaxCommandLine = 8192;
constexpr DWORD kCommandTooLong = ERROR_FILENAME_EXCED_RANGE;

/// How one try at starting a program ended.
struct Launch {
    bool Started = false;
    DWORD ErrorCode = ERROR_SUCCESS;
    OwnedHandle Process{};  // the shell does not always give one
    DWORD ProcessId = 0;
};

/// Starts a command line under `logon`, or else under the host's user token, or else as the caller. An empty
/// directory is the current one.
template <typename Char>
Launch CreateLaunchProcess(InterpreterContext& context, String<Char> command, Text<Char> directory, int show,
                           const Credentials* logon = nullptr);

/// What precedes every launch: the last exit code is forgotten, and the start sound plays.
void AnnounceLaunch(InterpreterContext& context, int show);

/// Gives a new process time to get ready for input. With `untilItEnds`, waits on and keeps its exit code.
void AwaitLaunch(InterpreterContext& context, const Launch& launch, bool untilItEnds);

/// Where a system function wants a null pointer for "none".
template <typename Char>
const Char* OrNull(Text<Char> text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace zor
