// Settings of the machine that IntControl requests change too.
#pragma once

#include "engine/context.h"

namespace zor {

/// `format` is 0, or 100 plus a COMPUTER_NAME_FORMAT. An empty name gives false without an error.
template <typename Char>
bool DoComputerNameSet(InterpreterContext& context, Text<Char> name, int32_t format);

/// "Disable" switches this thread's file-system redirection off and gives the state for "Revert" to put back.
/// -1 on any failure, and outside a 32-bit process on 64-bit Windows.
int32_t SetWow64Redirection(std::string_view operation, int32_t state);

}  // namespace zor
