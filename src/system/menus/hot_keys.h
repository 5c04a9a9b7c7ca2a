// The hot keys of menu items.
#pragma once

#include "engine/context.h"
#include "zor/menu.h"

namespace zor {

struct MenuItemText {
    std::string Name;
    /// The hot key in words, such as "Ctrl+X"; nothing when the item has no backslash.
    std::optional<std::string> KeyLabel;
    std::optional<uint16_t> Key;
};

/// Takes an item's text, such as "Exit\^X", apart.
MenuItemText ParseMenuHotkey(std::string_view text);

/// A full table stays as it is.
void AddHotKey(HotKeyTable& table, uint16_t key, uint16_t command);

}  // namespace zor
