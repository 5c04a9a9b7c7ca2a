// The engine has no thread of its own: it keeps the host's windows alive, and notices Ctrl+Break, by
// pumping messages between lines and inside every wait.
#pragma once

#include "engine/context.h"

namespace zor {

/// Handles every waiting message, pausing after each so that a flood slows the script and not the windows.
void PumpMessages(InterpreterContext& context);

/// The same without the pauses.
void PumpMessagesFast(InterpreterContext& context);

/// For loops that run many times a tick: pumps only when the tick counter has moved or a pump is due.
void PumpWhenDue(InterpreterContext& context);

/// Sets the stop flag on Ctrl+Break, and polls a host that asked for it.
void CheckUserBreak(InterpreterContext& context);

/// Waits while pumping; a stop ends it early.
void TimedWait(InterpreterContext& context, DWORD milliseconds);

/// The same for an object, which is signalled when the answer is true. INFINITE is allowed.
bool WaitWithPump(InterpreterContext& context, HANDLE object, DWORD milliseconds);

enum class HostRequest : int16_t { Poll = -1, Call = -4, FileChange = -5 };

/// Sends one of the engine's requests to the host, which may change the current directory meanwhile.
/// The values travel in the five text arguments, numbers as if they were addresses.
void NotifyHost(InterpreterContext& context, HostRequest request, const char* text, std::array<intptr_t, 4> values);

}  // namespace zor
