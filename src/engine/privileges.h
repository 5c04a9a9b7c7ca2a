// Privileges of the user that the script acts as.
#pragma once

#include "engine/context.h"

namespace zor {

/// Switches a privilege on, and leaves it on. One that the user does not hold counts as a success:
/// the call that needs it fails with the better error. GetLastError is then ERROR_NOT_ALL_ASSIGNED.
bool EnablePrivilege(InterpreterContext& context, const char* name);

}  // namespace zor
