// A shortcut's hotkey as scripts write it, such as ^!A or +{F5}, and as the shell stores it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

/// The modifiers in the high byte and the text's first key in the low one; 0 for a text without a key.
uint16_t ParseHotkeyText(std::string_view text);

/// Empty for the code 0.
std::string HotkeyToText(uint16_t code);

}  // namespace zor
