// Typing into other programs.
#pragma once

#include "engine/context.h"

namespace zor {

/// Notes what kind of program owns the window that is about to get input and, if IntControl 43 asks for
/// it, waits until that program is ready.
void PrepareInputTarget(InterpreterContext& context, HWND window);

}  // namespace zor
