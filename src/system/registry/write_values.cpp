// Writing and deleting registry values. Nothing is created or changed until the data has been parsed.
#include "base/paths.h"
#include "engine/builtin.h"
#include "system/registry/messages.h"
#include "system/registry/registry.h"

namespace zor {
namespace {

std::string TextBytes(std::string_view text) {
    return std::string(text) + '\0';
}

/// From pairs of hexadecimal digits with blanks or TABs between them.
std::string HexPairBytes(InterpreterContext& context, std::string_view text, MessageId malformed) {
    constexpr size_t kPair = 2;
    std::string bytes;
    for (text = TrimLeft(text); !text.empty(); text = TrimLeft(text.substr(kPair))) {
        const std::string_view group = text.substr(0, text.find_first_of(" \t"));
        const auto byte = group.size() == kPair ? TextToIntRadix(group, 16) : std::nullopt;
        if (!byte) return context.Fail(malformed);
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string DwordBytes(InterpreterContext& context, std::string_view text, int radix) {
    std::optional<uint32_t> number;
    if (radix != 10) {
        number = TextToIntRadix(Trim(text), radix);
    } else if (IsIntegerText(text)) {
        number = TextToInt(Trim(text));
    }
    if (!number) return context.Fail(Error::RegBadDwordText);
    return {reinterpret_cast<const char*>(&*number), sizeof *number};
}

std::string ListBytes(InterpreterContext& context, std::string_view text, std::string_view delimiter) {
    if (delimiter.size() != 1) return context.Fail(Error::RegBadDelimiter);
    std::string bytes(text);
    for (size_t at = FindChar(text, delimiter[0]); at != npos; at = FindChar(text, delimiter[0], at + 1))
        bytes[at] = '\0';
    return bytes.append(bytes.ends_with('\0') ? 1 : 2, '\0');
}

struct NewValue {
    DWORD Type;
    std::string_view Text;
    std::string_view Delimiter = {};
    int Radix = 10;
};

std::string BytesOf(InterpreterContext& context, const NewValue& value) {
    switch (value.Type) {
        case REG_BINARY: return HexPairBytes(context, value.Text, Error::RegBadBinaryText);
        case REG_QWORD: return HexPairBytes(context, value.Text, Error::RegBadQwordText);
        case REG_DWORD: return DwordBytes(context, value.Text, value.Radix);
        case REG_MULTI_SZ: return ListBytes(context, value.Text, value.Delimiter);
        default: return TextBytes(value.Text);
    }
}

bool WriteBytes(HKEY key, Text<char> name, DWORD type, const std::string& bytes) {
    return RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool Write(InterpreterContext& context, HKEY key, Text<char> where, const NewValue& value) {
    const auto path = SplitRegSubkeyValue(context, where);
    if (!path) return false;
    const std::string bytes = BytesOf(context, value);
    if (context.Failed()) return false;

    const ValueKey holder(key, *path, InView(context, KEY_WRITE), CreateSubkey);
    if (!holder) return context.Fail(Error::RegSubkeyUnavailable);
    if (!WriteBytes(holder.get(), path->Name, value.Type, bytes)) return context.Fail(Error::RegSetFailed);
    return true;
}

template <DWORD Type>
bool DoRegSetValue(InterpreterContext& context, HKEY key, Text<char> where, Text<char> text) {
    return Write(context, key, where, {Type, text});
}

bool DoRegSetDword(InterpreterContext& context, HKEY key, Text<char> where, Text<char> text,
                   std::optional<int32_t> flags) {
    return Write(context, key, where, {.Type = REG_DWORD, .Text = text, .Radix = RadixOfFlags(flags)});
}

bool DoRegSetMulSz(InterpreterContext& context, HKEY key, Text<char> where, Text<char> text, Text<char> delimiter) {
    return Write(context, key, where, {REG_MULTI_SZ, text, delimiter});
}

bool DoRegSetEx(InterpreterContext& context, HKEY key, Text<char> where, Text<char> text, Text<char> delimiter,
                uint32_t type) {
    constexpr uint32_t kTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD};
    if (std::ranges::count(kTypes, type) == 0) return context.Fail(Error::RegBadSetType);
    return Write(context, key, where, {type, text, delimiter});
}

bool DoRegDelValue(InterpreterContext& context, HKEY key, Text<char> where) {
    const auto path = SplitRegSubkeyValue(context, where);
    if (!path) return false;
    const ValueKey holder(key, *path, InView(context, KEY_SET_VALUE));
    if (!holder) return context.Fail(Error::RegSubkeyUnavailable);
    return RegDeleteValueA(holder.get(), path->Name.c_str()) == ERROR_SUCCESS;
}

/// Enters a program under App Paths, so that Windows starts it by its bare name.
bool DoRegApp(InterpreterContext& context, Text<char> program, Text<char> searchPath) {
    const auto path = SearchFile<char>(program, nullptr, ".EXE");
    const std::string_view name = path ? SplitPath<char>(*path).Name : "";
    if (name.empty()) return context.Fail(Error::RegAppNotFound);

    const OwnedKey key =
        CreateSubkey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + UpperCased(name),
                     InView(context, KEY_SET_VALUE));
    const bool written = key && WriteBytes(key.get(), "", REG_SZ, TextBytes(*path)) &&
                         (searchPath.empty() || WriteBytes(key.get(), "Path", REG_SZ, TextBytes(searchPath)));
    if (!written) return context.Fail(Error::RegAppWriteFailed);
    return true;
}

}  // namespace

BUILTIN(RegApp, Quiet(Bind<DoRegApp>));
BUILTIN(RegDelValue, Quiet(Bind<DoRegDelValue>));
BUILTIN(RegSetBin, Quiet(Bind<DoRegSetValue<REG_BINARY>>));
BUILTIN(RegSetDword, Quiet(Bind<DoRegSetDword>));
BUILTIN(RegSetEx, Quiet(Bind<DoRegSetEx>));
BUILTIN(RegSetExpSz, Quiet(Bind<DoRegSetValue<REG_EXPAND_SZ>>));
BUILTIN(RegSetMulSz, Quiet(Bind<DoRegSetMulSz>));
BUILTIN(RegSetQword, Quiet(Bind<DoRegSetValue<REG_QWORD>>));
BUILTIN(RegSetValue, Quiet(Bind<DoRegSetValue<REG_SZ>>));

}  // namespace zor
