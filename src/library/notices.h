// Telling the user something, and ending the script or the user's Windows session.
#pragma once

#include "engine/context.h"

namespace zor {

/// Asks `exitWindows` to log the user off and gives its answer. If it agrees, the script stops quietly.
int32_t LogOff(InterpreterContext& context, decltype(ExitWindowsEx)* exitWindows);

}  // namespace zor
