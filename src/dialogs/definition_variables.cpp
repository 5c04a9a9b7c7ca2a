#include "dialogs/definition_variables.h"

#include "engine/variables.h"

namespace zor {

std::optional<std::string> GetDialogVarString(InterpreterContext& context, std::string_view dialog,
                                              std::string_view suffix, size_t longest) {
    const auto text = GetVariableText(context, std::string(dialog).append(suffix));
    context.ClearError();
    if (!text) return std::nullopt;
    return std::string(Cut<char>(*text, longest));
}

std::optional<int32_t> GetDialogVarInt(InterpreterContext& context, std::string_view dialog, std::string_view suffix) {
    constexpr int32_t kCountsAsMissing = -9999;
    const auto text = GetDialogVarString(context, dialog, suffix);
    const int32_t number = text ? TextToInt<char>(*text) : kCountsAsMissing;
    return number == kCountsAsMissing ? std::nullopt : std::optional(number);
}

}  // namespace zor
