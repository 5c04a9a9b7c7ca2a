// Showing a long path in a narrow control.
#pragma once

#include "base/text.h"

namespace zor {

/// The text with "..." in the place of as much of its middle as the control has no room for; the whole text
/// when no shortening helps.
template <typename Char>
String<Char> FitTextToControl(HWND control, View<Char> text);

}  // namespace zor
