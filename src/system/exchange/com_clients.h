// Two requests that go to other programs through COM. Neither stores an error.
#pragma once

#include "engine/context.h"

namespace zor {

/// Executes an item of the menu bar of a running automation server. `menuPath` holds the captions that lead
/// to it, separated by '|'.
bool RunCommandBarMenu(InterpreterContext& context, Text<char> progId, Text<char> menuPath);

/// Sets the wallpaper through the Active Desktop. Style 1 tiles it, 2 stretches it, any other centres it.
bool SetDesktopWallpaper(InterpreterContext& context, Text<char> file, int32_t style);

}  // namespace zor
