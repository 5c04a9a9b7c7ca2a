// The icon groups of a PE file, as the system's resource functions see them.
#pragma once

#include <deque>

#include "files/icons/ico_file.h"

namespace zor {

struct IconGroup {
    std::string Name;  // empty for a group that has a number
    uint16_t Number = 0;
    std::optional<LANGID> Language;
    IconHeader Header;
    std::vector<GroupEntry> Entries;

    const char* ResourceName() const { return Name.empty() ? MAKEINTRESOURCEA(Number) : Name.c_str(); }
};

/// A program loaded as data, so that none of its code runs. Every failure stores its error.
class IconGroups {
public:
    IconGroups(InterpreterContext& context, const std::string& fullPath);

    int32_t Count() const { return static_cast<int32_t>(names_.size()); }

    /// `index` counts from 1. A group that claims more than its resources hold is refused.
    IconGroup Load(int32_t index) const;

    /// Valid while this object lives.
    std::string_view Image(const GroupEntry& entry) const;

private:
    HRSRC FindImage(const GroupEntry& entry) const;
    std::string_view BytesOfResource(HRSRC resource) const;

    InterpreterContext& context_;
    CheckedFile file_;
    OwnedModule module_;
    std::vector<IconGroup> names_;
    mutable std::deque<std::vector<char>> copies_;  // of the resources that were read from the file
};

/// Replaces the group's resource in the file by one with the group's present entries.
bool StoreIconGroup(Text<char> path, const IconGroup& group);

}  // namespace zor
