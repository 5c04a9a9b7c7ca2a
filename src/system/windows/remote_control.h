// Driving another program by window messages and by the texts of its menus.
#pragma once

#include "engine/context.h"

namespace zor {

/// The built-ins SendMessageA and SendMessageW. The window is a window id or a handle in decimal.
template <typename Char>
int32_t DoSendMessage(InterpreterContext& context, Text<char> window, uint32_t message, uint32_t wParam,
                      Text<Char> text);

constexpr int32_t kNoMenuItem = -1;

/// The command id of the first item that the texts on the way to it name, as in "File Open", or
/// kNoMenuItem. Only letters and digits count, without regard to case; a backslash ends the path.
int32_t FindMenuItemByPath(std::string_view path, HMENU menu);

}  // namespace zor
