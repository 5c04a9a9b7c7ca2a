#include "engine/array.h"

#include <cstdlib>

namespace zor {
namespace {

constexpr uint64_t kMaxElements = 90'909'090;

const char* SkipBlanks(const char* text) {
    while (IsBlank(*text)) ++text;
    return text;
}

}  // namespace

MyArray* CreateArray(InterpreterContext& context, ValueFields& result, Subscripts sizes, uint8_t creatorFlag) {
    if (std::ranges::min(sizes) < 0) return context.Fail(Error::BadArrayDimension);
    const auto end = std::ranges::find(sizes, 0);
    const auto dimensions = static_cast<uint8_t>(end - sizes.begin());
    if (dimensions > 0 && std::any_of(end, sizes.end(), std::identity{})) return context.Fail(Error::ArrayDimensionGap);

    uint64_t count = dimensions > 0 ? 1 : 0;
    for (const int32_t size : std::span(sizes).first(dimensions)) {
        count *= size;
        if (count > kMaxElements) return context.Fail(Error::ArrayTooLarge);
    }

    const auto dataSize = static_cast<size_t>(count * sizeof(ArrayElement));
    auto* array = static_cast<MyArray*>(std::calloc(1, sizeof(MyArray) + dataSize));
    if (!array) return context.Fail(Error::ArrayMemory);
    std::ranges::copy(sizes, array->Sizes.begin());
    array->DimensionCount = dimensions;
    array->CreatorFlag = creatorFlag;
    array->Data = reinterpret_cast<ArrayElement*>(array + 1);
    array->ElementCount = static_cast<uint32_t>(count);
    array->DataSize = static_cast<uint32_t>(dataSize);
    array->References = 1;

    FreeValue(context, result);
    InitValue(result);
    result.Flags = kArray;
    result.Array = array;
    return array;
}

void FreeMyArray(InterpreterContext& context, MyArray* array) {
    if (!array || --array->References > 0) return;
    for (ArrayElement& element : array->Elements()) {
        if (element.Has(kOwnsSomething)) ReleaseContents(context, element);
    }
    std::free(array);
}

uint32_t ArrayLinearIndex(const MyArray& array, const Subscripts& subscripts) {
    uint32_t index = 0;
    for (size_t dimension = 0; dimension < array.DimensionCount; ++dimension) {
        index = index * array.Sizes[dimension] + static_cast<uint32_t>(subscripts[dimension]);
    }
    return index;
}

ArrayElement* ElementAt(const MyArray& array, const Subscripts& subscripts) {
    const uint32_t index = ArrayLinearIndex(array, subscripts);
    return index < array.ElementCount ? &array.Data[index] : nullptr;
}

ArrayElement* ElementByText(const MyArray& array, std::string_view text) {
    constexpr size_t kLongestSubscript = 20;
    Subscripts subscripts{};
    for (size_t dimension = 0; dimension < array.DimensionCount; ++dimension) {
        text = TrimLeft(text);
        const std::string_view digits = text.substr(0, text.find_first_of(" \t,"));
        if (text.empty() || digits.size() > kLongestSubscript || !IsIntegerText(digits)) return nullptr;
        subscripts[dimension] = TextToInt(digits);
        if (static_cast<uint32_t>(subscripts[dimension]) >= array.Sizes[dimension]) return nullptr;

        text = TrimLeft(text.substr(digits.size()));
        if (text.starts_with(',') && dimension + 1 < array.DimensionCount) text.remove_prefix(1);
    }
    return text.empty() ? ElementAt(array, subscripts) : nullptr;
}

bool FillArray(InterpreterContext& context, MyArray& array, const ValueFields& value) {
    if (value.Flags == 0 || value.Has(~(kInteger | kFloat | kAnsiText))) return context.Fail(Error::BadInitialValue);
    if (array.DimensionCount == 0) return context.Fail(Error::ArrayEmpty);

    ValueFields plain = value;
    plain.Flags = value.Has(kInteger) ? kInteger : value.Has(kFloat) ? kFloat : kAnsiText;
    return std::ranges::all_of(array.Elements(),
                               [&](ArrayElement& element) { return CopyValue(context, plain, element); });
}

const char* SkipSubscripts(const char* text) {
    text = SkipBlanks(text);
    if (*text != '[') return nullptr;

    int depth = 0;
    char quote = 0;
    for (; *text; ++text) {
        if (IsLeadByte(*text) && text[1]) {
            ++text;
        } else if (quote) {
            if (*text == quote) quote = 0;
        } else if (IsQuote(*text)) {
            quote = *text;
        } else if (*text == '[') {
            ++depth;
        } else if (*text == ']' && --depth == 0) {
            return text + 1;
        }
    }
    return nullptr;
}

bool IsArrayElementAssignment(const char* text) {
    const char* rest = SkipSubscripts(text);
    if (!rest) return false;
    rest = SkipBlanks(rest);
    return rest[0] == '=' && rest[1] != '=';
}

}  // namespace zor
