// Lists kept in one text. The empty text has no items; any other has one more than it has delimiters.
// A delimiter is one character, so possibly two bytes. Lines with quoted fields are in library/csv.h.
#pragma once

#include "base/text_search.h"
#include "engine/context.h"

namespace zor {

/// The delimiter that a script's argument names: TAB when it is empty. Nothing, with the error stored,
/// when it has several characters.
template <typename Char>
std::optional<View<Char>> ItemDelimiter(InterpreterContext& context, View<Char> argument) {
    if (argument.empty()) return LITERAL(Char, "\t");
    if (CharLength(argument, 0) == argument.size()) return argument;
    context.Fail(Error::BadDelimiter);
    return std::nullopt;
}

template <typename Char>
size_t CountItems(View<Char> list, std::type_identity_t<View<Char>> delimiter) {
    return list.empty() ? 0 : CountSubstrings(list, delimiter) + 1;
}

/// Walks a list: `for (ItemReader<char> items(list, ","); const auto item = items.Next();)`.
template <typename Char>
class ItemReader {
public:
    ItemReader(View<Char> list, View<Char> delimiter)
        : list_(list), delimiter_(delimiter), next_(list.empty() ? npos : 0) {}

    /// A view into the list; nothing after the last item.
    std::optional<View<Char>> Next() {
        if (next_ == npos) return std::nullopt;
        const size_t start = next_, end = FindSubstring(list_, delimiter_, start);
        next_ = end == npos ? npos : end + delimiter_.size();
        return list_.substr(start, end - start);
    }

private:
    const View<Char> list_, delimiter_;
    size_t next_;
};

/// All the items, the empty ones too, as views into the list.
template <typename Char>
std::vector<View<Char>> SplitItems(View<Char> list, std::type_identity_t<View<Char>> delimiter) {
    std::vector<View<Char>> items;
    for (ItemReader<Char> reader(list, delimiter); const auto item = reader.Next();) items.push_back(*item);
    return items;
}

// Lists of settings, such as "10,20,30". They are scanned byte by byte, and fields count from 1.

/// A delimiter in the very first place is not counted.
int32_t CountListFields(std::string_view list, char delimiter);

/// Nothing when the field is missing, as the one after a closing delimiter is.
std::optional<std::string_view> GetListField(std::string_view list, char delimiter, int32_t number);

/// 0 for a missing field, and, with the error stored, for one that is no integer.
int32_t GetListFieldInt(InterpreterContext& context, std::string_view list, char delimiter, int32_t number);

}  // namespace zor
