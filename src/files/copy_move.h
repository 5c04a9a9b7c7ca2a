// Copying and moving the files of a list.
#pragma once

#include "engine/context.h"

namespace zor {

/// FileMove without a question. False, with the error stored, when a file could not be moved.
bool MoveFiles(InterpreterContext& context, Text<char> list, Text<char> target);

}  // namespace zor
