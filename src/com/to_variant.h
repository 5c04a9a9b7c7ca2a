// From script values to the VARIANTs that servers take.
#pragma once

#include "com/com_values.h"

namespace zor {

/// Makes `result` a VARIANT of `type`, VT_EMPTY meaning the value's natural type. False, with the error
/// stored, when it cannot be converted.
///
/// Success does not promise that type. A text that is no date or amount stays a text, an array stays an array,
/// a binary buffer goes as BinaryOleType said, and a value without a usable form becomes the missing argument.
bool ScriptValueToVariant(InterpreterContext& context, const ValueFields& value, VARTYPE type, Variant& result);

/// Puts the value into a cell if `type` is a reference.
bool ReferIfAsked(InterpreterContext& context, Variant& value, VARTYPE type);

/// Replaces `value` by that VARIANT. A binary buffer's keeps the handle beside it.
bool ConvertToComValue(InterpreterContext& context, ValueFields& value, VARTYPE type);

}  // namespace zor
