// Copying and moving the files of a list.
#pragma once

#include "engine/context.h"

namespace zor {

/// Whether the target's disk could take the source in place of the target.
bool HasRoomForCopy(Text<char> source, Text<char> target);

}  // namespace zor
