// The script variables that describe a dialog. Each is named by the dialog's name and a suffix.
#pragma once

#include "engine/context.h"

namespace zor {

constexpr size_t kLongestDialogName = 19;

/// The ANSI text of a variable, cut to `longest`; nothing when it does not exist.
std::optional<std::string> GetDialogVarString(InterpreterContext& context, std::string_view dialog,
                                              std::string_view suffix, size_t longest = kMaxTextLength);

/// The integer that a variable's text begins with; nothing when it does not exist or holds -9999.
std::optional<int32_t> GetDialogVarInt(InterpreterContext& context, std::string_view dialog, std::string_view suffix);

}  // namespace zor
