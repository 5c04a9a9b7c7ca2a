#include "dialogs/engine/control_variables.h"

#include "dialogs/control_text.h"
#include "engine/array.h"
#include "engine/variables.h"

namespace zor {

std::optional<std::wstring> GetVarText(InterpreterContext& context, std::string_view name) {
    const size_t bracket = name.find('[', 1);
    const ValueFields* value = FindVariable(context, name.substr(0, bracket));
    if (value && value->Has(kArray)) {
        if (bracket == npos) return L"<array>";
        const std::string_view subscripts = name.substr(bracket + 1);
        value = value->Array ? ElementByText(*value->Array, subscripts.substr(0, subscripts.find(']'))) : nullptr;
        if (value && !value->Has(kAnyValue)) return std::wstring();
    }
    Value copy(context);
    if (!value || !value->Has(kAnyValue) || !copy.SetCopy(*value, ComCopy::Share)) return std::nullopt;
    return PlatformTextOf(context, copy);
}

std::optional<std::wstring> PlatformTextOf(InterpreterContext& context, ValueFields& value) {
    if (!ForPlatform(ValueToString, ValueToUnicode)(context, value)) return std::nullopt;
    return Platform.IsWinNT ? TextOf<wchar_t>(context, value).str() : ToWide(TextOf<char>(context, value));
}

Value PlatformText(InterpreterContext& context, std::wstring_view text) {
    Value value(context);
    std::string ansi = Platform.IsWinNT ? "" : ToAnsi(text);
    Platform.IsWinNT ? value.SetText(text) : value.SetText(ansi);
    WipeText(ansi);
    return value;
}

}  // namespace zor
