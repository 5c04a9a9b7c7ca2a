// The calls that change the machine beyond undoing. Tests replace them, and never make the real ones.
#pragma once

#include <windows.h>

#include <cryptuiapi.h>

namespace zor {

inline auto* ExitWindowsEntry = ExitWindowsEx;
inline auto* PowerStateEntry = SetSystemPowerState;
inline auto* SetClockEntry = SetLocalTime;
inline auto* DelayedMoveEntry = MoveFileExA;

/// While this is null, the function is taken from CRYPTUI.DLL.
inline decltype(CryptUIWizDigitalSign)* SignEntry = nullptr;

}  // namespace zor
