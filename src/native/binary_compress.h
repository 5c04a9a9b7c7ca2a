// Uncompressing for hosts and extenders.
#pragma once

#include "zor/extender.h"

namespace zor {

/// Replaces a zlib stream by what it holds, at most `size` bytes, and a terminator. The length, or -1.
extern "C" ZorUncompressBuffer UncompressBuffer;

}  // namespace zor
