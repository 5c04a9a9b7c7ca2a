// Writing INI files through the system's profile functions without losing them on a full volume.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// One entry of an INI file that a write sets or removes.
struct ProfileEntry {
    std::optional<Text<char>> File;  // WIN.INI when there is none
    Text<char> Section;
    std::optional<Text<char>> Key;    // none: the whole section goes
    std::optional<Text<char>> Value;  // none: the key goes
};

/// The system's profile functions rewrite the whole INI file in place: the same file, emptied and then written
/// from its start. They answer TRUE even when the volume ran out of room half-way, which leaves the file cut.
/// They also take what they could read of a file whose medium fails part way for all of it, and write only that
/// back. This writes the entry through them, as Write(Private)ProfileString, so that they cannot. A file that fails
/// to read before its end is not given to them: the answer is false. A volume whose free space holds more than any
/// rewrite of the file by this entry could take is left to them at once; otherwise:
/// - they are not called, and the answer is false, when the volume cannot hold the file that they would write
///   (for a delete, the old file again);
/// - when the volume is full once they have answered TRUE, with a file that ends on a cluster's edge and is longer
///   than they were thought to write, ends inside a line, or lacks a line of the old file that the entry keeps or the
///   entry's new line, the old file is put back (a file that did not exist is removed again) and the answer is false.
/// A write is taken as a change of nothing, which they leave undone, only when the entry holds the value as they keep
/// it, quotes and all; any other they carry out as a rewrite, and it is measured as one.
/// Sections that the system keeps in the registry, and files whose volume tells no free space, are written as the
/// system does.
bool WriteProfileEntry(const ProfileEntry& entry);

}  // namespace zor
