// What a shortcut file holds.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

struct ShortcutFields {
    std::string Target;  // empty when the shortcut leads to something that is no file
    std::string Arguments, Directory, Description, IconFile;
    int IconIndex = 0;
    int Show = SW_SHOWNORMAL;
    WORD Hotkey = 0;
};

/// Each text is cut to at most `longest` characters. Nothing, and no error, for a file that is no shortcut.
std::optional<ShortcutFields> ReadShortcut(const std::wstring& path, int longest);

}  // namespace zor
