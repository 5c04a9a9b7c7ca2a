#include "dialogs/engine/lists.h"

#include <numeric>

namespace zor {
namespace {

/// List boxes and combo boxes understand the same requests under different numbers.
struct ListMessages {
    UINT Reset, Reserve, Insert, Add, Delete, Find, Count, ItemLength, Item;
};

const ListMessages& MessagesFor(const Control& list) {
    static constexpr ListMessages kListBox{LB_RESETCONTENT, LB_INITSTORAGE,  LB_INSERTSTRING,
                                           LB_ADDSTRING,    LB_DELETESTRING, LB_FINDSTRINGEXACT,
                                           LB_GETCOUNT,     LB_GETTEXTLEN,   LB_GETTEXT};
    static constexpr ListMessages kComboBox{CB_RESETCONTENT, CB_INITSTORAGE,  CB_INSERTSTRING,
                                            CB_ADDSTRING,    CB_DELETESTRING, CB_FINDSTRINGEXACT,
                                            CB_GETCOUNT,     CB_GETLBTEXTLEN, CB_GETLBTEXT};
    return list.IsListBox() ? kListBox : kComboBox;
}

/// As an index: the end of the list, all of it, or no item.
constexpr WPARAM kNoIndex = -1;

bool SelectsMany(const Control& list) {
    return list.IsListBox() && (GetWindowLongA(list.Window, GWL_STYLE) & LBS_EXTENDEDSEL);
}

std::wstring JoinItems(const Control& list, const std::vector<int>& indices) {
    std::wstring joined;
    for (const int& index : indices) joined.append(&index == indices.data() ? L"" : L"\t").append(ItemAt(list, index));
    return joined;
}

}  // namespace

void FillListFromTabList(const Control& list, std::wstring_view items) {
    constexpr size_t kMostItemsOnWin9x = 32767;
    auto parts = SplitAt(items, '\t');
    if (!Platform.IsWinNT && parts.size() > kMostItemsOnWin9x) parts.resize(kMostItemsOnWin9x);

    // Switching redrawing back on would show a hidden list.
    const bool visible = IsWindowVisible(list.Window);
    const ListMessages& messages = MessagesFor(list);
    if (visible) Send(list.Window, WM_SETREDRAW, FALSE);
    Send(list.Window, messages.Reset);
    Send(list.Window, messages.Reserve, parts.size(), (items.size() + 1) * sizeof(wchar_t));
    for (const auto item : parts) SendText(list.Window, messages.Insert, kNoIndex, std::wstring(item));
    if (visible) Send(list.Window, WM_SETREDRAW, TRUE);
}

bool SelectListItems(const Control& list, std::wstring_view items) {
    const bool many = SelectsMany(list);
    const auto clear = [&] {
        many ? Send(list.Window, LB_SETSEL, FALSE, -1) : Send(list.Window, LB_SETCURSEL, kNoIndex);
    };
    if (items.empty()) clear();

    bool found = false;
    for (const auto item : SplitAt(items, '\t')) {
        const LRESULT index = SendText(list.Window, LB_FINDSTRINGEXACT, kNoIndex, std::wstring(item));
        if (index != LB_ERR) {
            if (!std::exchange(found, true)) clear();
            many ? Send(list.Window, LB_SETSEL, TRUE, index) : Send(list.Window, LB_SETCURSEL, index);
        }
        if (!many) break;
    }
    return found || items.empty();
}

void SelectOrAddItem(const Control& list, Text<wchar_t> text, UINT search) {
    const LRESULT index = SendText(list.Window, search, kNoIndex, text);
    Send(list.Window, CB_SETCURSEL, index != CB_ERR ? index : SendText(list.Window, CB_ADDSTRING, 0, text));
}

bool AddItem(const Control& list, Text<wchar_t> item) {
    return SendText(list.Window, MessagesFor(list).Add, 0, item) >= 0;
}

bool RemoveItem(const Control& list, Text<wchar_t> item) {
    const LRESULT index = SendText(list.Window, MessagesFor(list).Find, kNoIndex, item);
    return index >= 0 && Send(list.Window, MessagesFor(list).Delete, index) >= 0;
}

std::wstring ItemAt(const Control& list, int index) {
    const ListMessages& messages = MessagesFor(list);
    return ReceiveText(Send(list.Window, messages.ItemLength, index),
                       [&](void* buffer) { Send(list.Window, messages.Item, index, buffer); });
}

std::wstring AllItems(const Control& list) {
    std::vector<int> indices(std::max<LRESULT>(Send(list.Window, MessagesFor(list).Count), 0));
    std::iota(indices.begin(), indices.end(), 0);
    return JoinItems(list, indices);
}

std::optional<std::wstring> SelectedItems(const Control& list) {
    if (!SelectsMany(list))
        return ItemAt(list, static_cast<int>(Send(list.Window, list.IsListBox() ? LB_GETCURSEL : CB_GETCURSEL)));
    const LRESULT count = Send(list.Window, LB_GETSELCOUNT);
    std::vector<int> indices(std::max<LRESULT>(count, 0));
    if (count != 0 && Send(list.Window, LB_GETSELITEMS, indices.size(), indices.data()) != count) return std::nullopt;
    return JoinItems(list, indices);
}

}  // namespace zor
