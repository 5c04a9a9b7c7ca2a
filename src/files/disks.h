// The space on disks.
#pragma once

#include "base/text.h"

namespace zor {

/// In bytes, for the drive that holds a path; 0 for a share, or when it cannot be learned.
uint64_t GetClusterSize(std::string_view path);

/// Whether the disk with this root has room for so many bytes. One that does not tell has.
template <typename Char>
bool HasDiskFreeSpace(Text<Char> root, uint64_t bytes);

}  // namespace zor
