// The items of list boxes and drop-down lists, which scripts see as TAB-separated texts.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

/// Replaces the items, keeping the order of the text.
void FillListFromTabList(const Control& list, std::wstring_view items);

/// Selects the named items of a list box, or only the first where it allows no more. An empty text
/// clears the selection. False when none of them is there.
bool SelectListItems(const Control& list, std::wstring_view items);

/// Selects the item of a drop-down list that `search`, one of the CB_FINDSTRING messages, finds for the
/// text; the text is added if there is none.
void SelectOrAddItem(const Control& list, Text<wchar_t> text, UINT search);

/// The item goes to its sorted place.
bool AddItem(const Control& list, Text<wchar_t> item);
bool RemoveItem(const Control& list, Text<wchar_t> item);

/// Empty when there is no such item.
std::wstring ItemAt(const Control& list, int index);
std::wstring AllItems(const Control& list);

/// Nothing when the list contradicts itself.
std::optional<std::wstring> SelectedItems(const Control& list);

}  // namespace zor
