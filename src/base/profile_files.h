// Writing INI files through the system's profile functions without losing them on a full volume.
#pragma once

#include <functional>
#include <optional>

#include "base/text.h"

namespace zor {

/// The system's profile functions rewrite the whole INI file in place: the same file, emptied and then written
/// from its start. They answer TRUE even when the volume ran out of room half-way, which leaves the file cut.
/// This runs `write`, one call of such a function for the entry of `section` in `file` (WIN.INI when there is
/// none), so that it cannot:
/// - it is not called, and the answer is false, when the volume cannot hold the file that the call would write,
///   at most the old file again plus `added` characters (of the key and the value) in an entry of their own, or
///   the old file again for a delete, where `added` is empty;
/// - when the volume is full once it has answered TRUE with a file that ends on a cluster's edge, the old file is
///   put back (a file that did not exist is removed again) and the answer is false.
/// Sections that the system keeps in the registry, and files whose volume tells no free space, go to `write` as
/// they are.
bool GuardedProfileWrite(std::optional<Text<char>> file, Text<char> section, std::optional<size_t> added,
                         const std::function<bool()>& write);

}  // namespace zor
