// Starting a file for a host in the oldest way, through the [Extensions] section of WIN.INI.
#pragma once

#include "engine/context.h"

namespace zor {

/// The command line for a file name with optional parameters: the file itself if it is a program, or else its
/// association. `isProgram` decides for a name without an extension. Nothing when no program is associated.
std::optional<std::string> AssociatedCommand(std::string_view file, bool isProgram);

/// Starts that command without waiting for its end. False for an empty name, and with the error stored otherwise.
bool RunFileByAssociation(InterpreterContext& context, int show, std::string_view file, bool isProgram);

}  // namespace zor
