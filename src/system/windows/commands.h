// Hiding, showing, minimising, maximising and closing windows, and asking about them.
#pragma once

#include "engine/context.h"

namespace zor {

/// Shows a hidden window, and restores a minimised or maximised one.
void ShowNormally(InterpreterContext& context, HWND window);

/// True for a DOS box or a console window.
bool IsDosWindow(HWND window);

/// The built-in WindowOnTop. Mode 1 makes the window topmost, 0 ends that and -1 asks.
template <typename Char>
bool DoWindowOnTop(InterpreterContext& context, Text<Char> name, int32_t mode);

}  // namespace zor
