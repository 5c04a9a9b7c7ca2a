// Reading registry values as text.
#include <cstring>

#include "engine/builtin.h"
#include "system/registry/messages.h"
#include "system/registry/registry.h"

namespace zor {
namespace {

// One function for each way of turning data into text. Each refuses the types that it is not meant for.

std::string HexBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 0xF], ' '};
    if (!text.empty()) text.pop_back();
    return text;
}

std::string BinaryText(InterpreterContext& context, const RegistryData& data) {
    if (data.Type != REG_BINARY) return context.Fail(Error::RegNotBinary);
    return HexBytes(data.Bytes);
}

std::string QwordText(InterpreterContext& context, const RegistryData& data) {
    if (data.Type != REG_QWORD) return context.Fail(Error::RegNotQword);
    return HexBytes(data.Bytes);
}

std::string DwordText(InterpreterContext& context, const RegistryData& data, int radix) {
    uint32_t number = 0;
    if ((data.Type != REG_DWORD && data.Type != REG_DWORD_BIG_ENDIAN) || data.Bytes.size() < sizeof number)
        return context.Fail(Error::RegNotDword);
    std::memcpy(&number, data.Bytes.data(), sizeof number);
    return IntToText(data.Type == REG_DWORD ? number : __builtin_bswap32(number), radix);
}

std::string UnexpandedText(InterpreterContext& context, const RegistryData& data) {
    if (data.Type != REG_EXPAND_SZ) return context.Fail(Error::RegNotExpandSz);
    return data.AsText();
}

std::string ExpandedText(InterpreterContext& context, const RegistryData& data) {
    if (data.Type == REG_SZ) return data.AsText();
    if (data.Type != REG_EXPAND_SZ) return context.Fail(Error::RegNotString);

    const std::string text = data.AsText();
    for (std::string expanded(text.size() + 2, '\0');;) {
        const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), expanded.size());
        if (needed == 0) return text;
        // The ANSI function wants one byte more than it asks for.
        if (needed < expanded.size()) return expanded.c_str();
        expanded.assign(needed + 2, '\0');
    }
}

std::string JoinedText(InterpreterContext& context, const RegistryData& data, std::string_view delimiter) {
    if (delimiter.size() != 1) return context.Fail(Error::RegBadDelimiter);
    if (data.Type != REG_MULTI_SZ) return context.Fail(Error::RegNotMultiSz);

    std::string text = data.Bytes;
    // One NUL closes the list and one its last string.
    for (int closing = 0; closing < 2 && text.ends_with('\0'); ++closing) text.pop_back();
    std::ranges::replace(text, '\0', delimiter[0]);
    return text;
}

std::string PlainText(InterpreterContext& context, const RegistryData& data) {
    switch (data.Type) {
        case REG_SZ: return data.AsText();
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN: return DwordText(context, data, 10);
        case REG_EXPAND_SZ: return context.Fail(Error::RegValueIsExpandSz);
        case REG_BINARY: return context.Fail(Error::RegValueIsBinary);
        case REG_MULTI_SZ: return context.Fail(Error::RegValueIsMultiSz);
        case REG_QWORD: return context.Fail(Error::RegValueIsQword);
        default: return context.Fail(Error::RegValueHasNoText);
    }
}

/// Reads the value "subkey[name]" and gives `ToText(context, data, options...)`.
template <auto ToText, typename... Options>
std::string DoRegQuery(InterpreterContext& context, HKEY key, Text<char> where, Options... options) try {
    const auto path = SplitRegSubkeyValue(context, where);
    if (!path) return {};
    const ValueKey holder(key, *path, InView(context, KEY_QUERY_VALUE));
    if (!holder) return context.Fail(Error::RegSubkeyUnavailable);
    const auto data = ReadRegistryData(holder.get(), path->Name);
    if (!data) return context.Fail(Error::RegQueryFailed);
    return ToText(context, *data, options...);
} catch (const std::bad_alloc&) {
    return context.Fail(Error::RegMemory);
}

std::string DoRegQueryDword(InterpreterContext& context, HKEY key, Text<char> where, std::optional<int32_t> flags) {
    return DoRegQuery<DwordText>(context, key, where, RadixOfFlags(flags));
}

std::string DoRegQueryMulSz(InterpreterContext& context, HKEY key, Text<char> where, Text<char> delimiter) {
    return DoRegQuery<JoinedText>(context, key, where, delimiter);
}

std::string DoRegQueryEx(InterpreterContext& context, HKEY key, Text<char> where, Text<char> delimiter, int32_t type) {
    switch (type) {
        case REG_SZ: return DoRegQuery<PlainText>(context, key, where);
        case REG_EXPAND_SZ: return DoRegQuery<UnexpandedText>(context, key, where);
        case REG_BINARY: return DoRegQuery<BinaryText>(context, key, where);
        case REG_DWORD: return DoRegQueryDword(context, key, where, std::nullopt);
        case REG_MULTI_SZ: return DoRegQueryMulSz(context, key, where, delimiter);
        case REG_QWORD: return DoRegQuery<QwordText>(context, key, where);
        default: return context.Fail(Error::RegBadQueryType);
    }
}

template <auto ToText>
std::string DoRegQueryValue(InterpreterContext& context, HKEY key, Text<char> where) {
    return DoRegQuery<ToText>(context, key, where);
}

std::optional<DWORD> TypeOfValue(const ValueKey& holder, const ValuePath& path) {
    DWORD type = REG_NONE;
    if (!holder || RegQueryValueExA(holder.get(), path.Name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return type;
}

bool DoRegExistValue(InterpreterContext& context, HKEY key, Text<char> where) {
    const auto path = SplitRegSubkeyValue(context, where);
    return path && TypeOfValue(ValueKey(key, *path, InView(context, KEY_QUERY_VALUE)), *path);
}

DWORD DoRegEntryType(InterpreterContext& context, HKEY key, Text<char> where) {
    const auto path = SplitRegSubkeyValue(context, where);
    if (!path) return 0;
    const ValueKey holder(key, *path, InView(context, KEY_QUERY_VALUE));
    if (const auto type = TypeOfValue(holder, *path)) return *type;
    return context.Fail(holder ? Error::RegEntryTypeFailed : Error::RegSubkeyUnavailable);
}

}  // namespace

BUILTIN(RegEntryType, Quiet(Bind<DoRegEntryType>));
BUILTIN(RegExistValue, Quiet(Bind<DoRegExistValue>));
BUILTIN(RegQueryBin, Quiet(Bind<DoRegQueryValue<BinaryText>>));
BUILTIN(RegQueryDword, Quiet(Bind<DoRegQueryDword>));
BUILTIN(RegQueryEx, Quiet(Bind<DoRegQueryEx>));
BUILTIN(RegQueryExpSz, Quiet(Bind<DoRegQueryValue<UnexpandedText>>));
BUILTIN(RegQueryMulSz, Quiet(Bind<DoRegQueryMulSz>));
BUILTIN(RegQueryQword, Quiet(Bind<DoRegQueryValue<QwordText>>));
BUILTIN(RegQueryStr, Quiet(Bind<DoRegQueryValue<ExpandedText>>));
BUILTIN(RegQueryValue, Quiet(Bind<DoRegQueryValue<PlainText>>));

}  // namespace zor
