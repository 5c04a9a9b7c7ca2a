#include "library/item_list.h"

namespace zor {

int32_t CountListFields(std::string_view list, char delimiter) {
    return list.empty() ? 0 : 1 + static_cast<int32_t>(std::ranges::count(list.substr(1), delimiter));
}

std::optional<std::string_view> GetListField(std::string_view list, char delimiter, int32_t number) {
    for (; number > 1; --number) {
        const size_t end = list.find(delimiter);
        if (end == npos) return std::nullopt;
        list.remove_prefix(end + 1);
    }
    if (number < 1 || list.empty()) return std::nullopt;
    return list.substr(0, list.find(delimiter));
}

int32_t GetListFieldInt(InterpreterContext& context, std::string_view list, char delimiter, int32_t number) {
    constexpr size_t kSignificantLength = 39;
    const std::string_view field = GetListField(list, delimiter, number).value_or("").substr(0, kSignificantLength);
    if (!IsIntegerText(field)) return context.FailIfClear(Error::BadIntegerInList);
    return TextToInt(field);
}

}  // namespace zor
