// Waiting for other programs, and ending them.
#pragma once

#include "engine/context.h"

namespace zor {

/// How TerminateApp names and ends its victim.
enum class Termination : int32_t {
    BySystemCommand,
    ByPrivateMessage,
    ProcessOfWindow,
    ProcessOfProgram,
};

/// The built-in TerminateApp. A flag of 1 confines ProcessOfProgram to the current session.
template <typename Char>
bool DoTerminateApp(InterpreterContext& context, Text<Char> name, Termination type, int32_t flag = 0);

/// The built-in WinWaitReady.
template <typename Char>
bool DoWinWaitReady(InterpreterContext& context, Text<Char> name, uint32_t milliseconds);

/// Pumps until the window's program is ready for input. False when the time runs out, the script is to
/// stop, or the program cannot be waited for.
bool WaitWindowInputIdle(InterpreterContext& context, HWND window, DWORD milliseconds = INFINITE);

}  // namespace zor
