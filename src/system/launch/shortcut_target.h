// What a shortcut file wants started.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zor {

struct ShortcutTarget {
    std::string Path, Arguments, Directory;
    int Show;
};

/// Nothing for a file that is no shortcut, or one that leads to no file.
std::optional<ShortcutTarget> ReadShortcutTarget(const std::wstring& path);

}  // namespace zor
