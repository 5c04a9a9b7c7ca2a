// The built-ins on item lists and CSV lines. Items are numbered from 1.
#include "engine/array.h"
#include "engine/builtin.h"
#include "library/csv.h"
#include "library/item_list.h"
#include "library/messages.h"
#include "library/text_builder.h"

namespace zor {
namespace {

constexpr int32_t kLastItem = -1;

/// A list around one of its items. The delimiters next to the item belong to Before and After.
template <typename Char>
struct PlaceInList {
    View<Char> Before, Item, After;
};

/// Nothing when the index names no item.
template <typename Char>
std::optional<PlaceInList<Char>> FindItem(View<Char> list, View<Char> delimiter, int64_t index) {
    if (index == kLastItem) index = CountItems(list, delimiter);
    for (ItemReader<Char> reader(list, delimiter); index > 0; --index) {
        const auto item = reader.Next();
        if (!item) break;
        if (index > 1) continue;
        const size_t start = item->data() - list.data();
        return PlaceInList<Char>{list.substr(0, start), *item, list.substr(start + item->size())};
    }
    return std::nullopt;
}

template <typename Char>
size_t DoItemCount(InterpreterContext& context, Text<Char> list, Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    return delimiter ? CountItems(list, *delimiter) : 0;
}

template <typename Char>
View<Char> DoItemExtract(InterpreterContext& context, int32_t index, Text<Char> list, Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    const auto place = delimiter ? FindItem(list, *delimiter, index) : std::nullopt;
    return place ? place->Item : View<Char>();
}

template <typename Char>
int32_t DoItemLocate(InterpreterContext& context, Text<Char> wanted, Text<Char> list, Text<Char> delimiterText) {
    if (list.empty()) return 0;
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter) return 0;

    int32_t index = 1;
    for (ItemReader<Char> reader(list, *delimiter); const auto item = reader.Next(); ++index) {
        if (*item == wanted) return index;
    }
    return 0;
}

template <typename Char>
Value DoItemInsert(InterpreterContext& context, Text<Char> item, int32_t itemsBefore, Text<Char> list,
                   Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter) return Value(context);
    if (list.empty()) return Joined<Char>(context, {item});

    const auto next = itemsBefore < 0 ? std::nullopt : FindItem(list, *delimiter, int64_t{itemsBefore} + 1);
    if (!next) return Joined<Char>(context, {list, *delimiter, item});
    return Joined<Char>(context, {next->Before, item, *delimiter, next->Item, next->After});
}

template <typename Char>
Value DoItemRemove(InterpreterContext& context, int32_t index, Text<Char> list, Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter) return Value(context);
    auto place = FindItem(list, *delimiter, index);
    if (!place) return Joined<Char>(context, {list});

    if (!place->After.empty()) {
        place->After.remove_prefix(delimiter->size());
    } else if (!place->Before.empty()) {
        place->Before.remove_suffix(delimiter->size());
    }
    return Joined<Char>(context, {place->Before, place->After});
}

template <typename Char>
Value DoItemReplace(InterpreterContext& context, Text<Char> item, int32_t index, Text<Char> list,
                    Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter) return Value(context);
    const auto place = FindItem(list, *delimiter, index);
    return place ? Joined<Char>(context, {place->Before, item, place->After}) : Joined<Char>(context, {list});
}

template <typename Char, LetterCase Letters>
bool SortsBefore(const String<Char>& a, const String<Char>& b, UINT codePage) {
    // The system finds a text of only ignorable characters equal to the empty one, which has to come first.
    if (a.empty() || b.empty()) return !b.empty();
    const int order = Letters == LetterCase::Ignore ? CompareStringsNoCase(a, b, codePage) : 0;
    return (order != 0 ? order : CompareStrings(a, b, codePage)) < 0;
}

template <typename Char, LetterCase Letters>
Value DoItemSort(InterpreterContext& context, Text<Char> list, Text<Char> delimiterText) {
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter) return Value(context);

    std::vector<String<Char>> items;
    for (ItemReader<Char> reader(list, *delimiter); const auto item = reader.Next();) items.emplace_back(*item);
    std::ranges::stable_sort(items, [&](const String<Char>& a, const String<Char>& b) {
        return SortsBefore<Char, Letters>(a, b, context.Settings.ContextCodePage);
    });

    TextBuilder<Char> result(context, list.size());
    View<Char> separator;
    for (const String<Char>& item : items) result.Append(std::exchange(separator, *delimiter)).Append(item);
    return result.Finish();
}

Value DoArrayize(InterpreterContext& context, Text<char> list, Text<char> delimiterText) {
    Value result(context);
    const auto delimiter = ItemDelimiter(context, delimiterText);
    if (!delimiter || !CreateArray(context, result, {static_cast<int32_t>(CountItems(list, *delimiter))}))
        return result;

    ItemReader<char> reader(list, *delimiter);
    for (ArrayElement& element : result.Array->Elements()) {
        if (!SetStringValue(context, element, *reader.Next())) break;
    }
    return result;
}

template <typename Char>
size_t DoItemCountCsv(InterpreterContext& context, Text<Char> line, int32_t /*flags*/,
                      std::optional<Text<Char>> delimiterText) {
    const Text<Char> delimiter = delimiterText.value_or(LITERAL(Char, ","));
    if (!IsCsvDelimiter(delimiter)) return context.Fail(Error::BadCsvDelimiterToCount);
    const auto count = CountCsvFields(line, delimiter[0]);
    if (!count) return context.Fail(Error::BadCsvLineToCount);
    return *count;
}

/// What follows the wanted field is not looked at, and may be malformed.
template <typename Char>
String<Char> DoItemExtractCsv(InterpreterContext& context, int32_t index, Text<Char> line, int32_t flags,
                              std::optional<Text<Char>> delimiterText) {
    constexpr int32_t kKeepBlanks = 1;
    const Text<Char> delimiter = delimiterText.value_or(LITERAL(Char, ","));
    if (!IsCsvDelimiter(delimiter)) return context.Fail(Error::BadCsvDelimiterToExtract);
    if (index == kLastItem) index = static_cast<int32_t>(DoItemCountCsv<Char>(context, line, flags, delimiter));
    if (context.Failed()) return {};

    CsvReader<Char> reader(line, delimiter[0]);
    for (int32_t number = 1; !reader.AtEnd(); ++number) {
        if (!reader.Next()) return context.Fail(Error::BadCsvLineToExtract);
        if (number == index) return reader.Field(flags & kKeepBlanks);
    }
    return {};
}

}  // namespace

BUILTIN(Arrayize, Quiet(Bind<DoArrayize>));
BUILTIN(ItemCount, Quiet(ByUnicode<TWINS(DoItemCount)>));
BUILTIN(ItemCountCsv, Quiet(ByUnicode<TWINS(DoItemCountCsv)>));
BUILTIN(ItemExtract, Quiet(ByUnicode<TWINS(DoItemExtract)>));
BUILTIN(ItemExtractCsv, Quiet(ByUnicode<TWINS(DoItemExtractCsv)>));
BUILTIN(ItemInsert, Quiet(ByUnicode<TWINS(DoItemInsert)>));
BUILTIN(ItemLocate, Quiet(ByUnicode<TWINS(DoItemLocate)>));
BUILTIN(ItemRemove, Quiet(ByUnicode<TWINS(DoItemRemove)>));
BUILTIN(ItemReplace, Quiet(ByUnicode<TWINS(DoItemReplace)>));
BUILTIN(ItemSort, Quiet(ByUnicode<TWINS(DoItemSort, LetterCase::Match)>));
BUILTIN(ItemSortNc, Quiet(Bind<DoItemSort<char, LetterCase::Ignore>>));

}  // namespace zor
