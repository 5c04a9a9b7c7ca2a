// What outlasts a run: the settings file, with the language choice and the last errors, and the
// registry's switches.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

constexpr char kSettingsFileName[] = "BKRQUILL.INI";

/// The folder of the settings file, without a closing backslash.
std::string GetSettingsDir();

std::string ReadIniSetting(Text<char> section, Text<char> key, Text<char> fallback);

/// No value removes the key. Line breaks become blanks.
bool WriteIniSetting(Text<char> section, std::string_view key, std::optional<std::string_view> value);

/// Registry settings are filed under the base name of a settings file.
std::optional<std::string> ReadRegSetting(std::string_view section, Text<char> name,
                                          std::string_view file = kSettingsFileName);
int32_t ReadRegSettingInt(std::string_view section, Text<char> name, int32_t fallback,
                          std::string_view file = kSettingsFileName);

/// No text deletes the value.
bool WriteRegSetting(std::string_view section, Text<char> name, std::optional<Text<char>> text,
                     std::string_view file = kSettingsFileName);

}  // namespace zor
