// The system's numbered texts, from the user's language file or the string table.
#pragma once

#include "engine/context.h"

namespace zor {

/// Empty when the id has no text. Never use the result as a printf format: see FillPlaceholders.
std::string LoadText(MessageId id, HINSTANCE module = DllInstance());

/// The same in either character type, converted with the context's code page.
template <typename Char>
String<Char> LoadText(const InterpreterContext& context, MessageId id) {
    return Convert<Char, char>(LoadText(id), context.Settings.ContextCodePage);
}

/// Reads the language setting again before the next text is loaded.
void ForgetLanguage();

/// Replaces the printf-style placeholders of a loaded text (%s, %d, %ld ...) by `values`, in order.
/// Whatever else the text holds stays as it is.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace zor
