// The engine for dialog definitions in the formats 4.0 and 5.0.
#pragma once

#include "engine/context.h"

namespace zor {

/// Runs the dialog whose variables begin with `name`, and gives the value that ended it. The Dialog
/// built-in sends every format but the current one here.
int32_t DoOldDialog(InterpreterContext& context, Text<char> name);

}  // namespace zor
