// Filling and reading the list boxes of the Ask dialogs and of old-format dialogs.
#pragma once

#include <optional>
#include <vector>

#include "dialogs/dialog_tools.h"
#include "library/item_list.h"

namespace zor {

/// The items between delimiters of one character; an empty last one does not count. An item that is too
/// long for a list is cut, and ends it.
template <typename Char>
std::vector<String<Char>> SplitForListBox(View<Char> text, View<Char> delimiter) {
    constexpr size_t kLongestItem = 2047;
    std::vector<String<Char>> items;
    for (ItemReader<Char> reader(text, delimiter); const auto item = reader.Next();) {
        items.emplace_back(Cut(*item, kLongestItem));
        if (item->size() >= kLongestItem) break;
    }
    if (!items.empty() && items.back().empty()) items.pop_back();
    return items;
}

enum class ItemOrder : int32_t { AsGiven, Sorted };

template <typename Char>
void AddListItem(HWND list, Text<Char> item, ItemOrder order = ItemOrder::AsGiven) {
    SendTo<Char>(list, order == ItemOrder::Sorted ? LB_ADDSTRING : LB_INSERTSTRING, -1,
                 reinterpret_cast<LPARAM>(item.c_str()));
}

/// The selected items in list order, for any kind of selection; nothing when the list contradicts itself.
template <typename Char>
std::optional<std::vector<String<Char>>> SelectedListItems(HWND list) {
    std::vector<int> indices;
    if (const LRESULT count = SendTo<Char>(list, LB_GETSELCOUNT); count == LB_ERR) {
        indices.push_back(static_cast<int>(SendTo<Char>(list, LB_GETCURSEL)));
    } else if (count > 0) {
        indices.resize(count);
        if (SendTo<Char>(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indices.data())) != count)
            return std::nullopt;
    }

    std::vector<String<Char>> items;
    for (const int index : indices) {
        const LRESULT length = SendTo<Char>(list, LB_GETTEXTLEN, index);
        if (length == LB_ERR) continue;
        // Some systems count the characters of a double-byte text where bytes are meant.
        String<Char> buffer(2 * length, 0);
        SendTo<Char>(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
        items.emplace_back(buffer.c_str());
    }
    return items;
}

template <typename Char>
String<Char> JoinListItems(const std::vector<String<Char>>& items, View<Char> delimiter) {
    String<Char> joined;
    for (const String<Char>& item : items) joined.append(&item == items.data() ? View<Char>() : delimiter).append(item);
    return joined;
}

}  // namespace zor
