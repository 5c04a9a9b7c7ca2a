// Script variables as the Dialog engine reads and writes them: UTF-16 on the NT family, ANSI elsewhere.
#pragma once

#include "engine/value.h"

namespace zor {

/// The code page between the engine's own UTF-16 texts and a script's ANSI ones.
inline UINT DialogCodePage(const InterpreterContext& context) {
    return Platform.IsWinNT ? context.Settings.ContextCodePage : CP_ACP;
}

inline std::string ScriptText(const InterpreterContext& context, std::wstring_view text) {
    return ToAnsi(text, DialogCodePage(context));
}

/// The text of `name` or `name[1,2]`; nothing when there is no such value or it has no text form.
std::optional<std::wstring> GetVarText(InterpreterContext& context, std::string_view name);

/// Converts a value to text of the platform's kind.
std::optional<std::wstring> PlatformTextOf(InterpreterContext& context, ValueFields& value);

/// A text value of the platform's kind.
Value PlatformText(InterpreterContext& context, std::wstring_view text);

}  // namespace zor
