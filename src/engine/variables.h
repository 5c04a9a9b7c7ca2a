// Reading and setting the variables of the current table by name. Names may be of any case and length.
#pragma once

#include "engine/value.h"

namespace zor {

/// Null when there is no such variable. One that was never assigned is found too.
VariableRecord* FindVariable(const InterpreterContext& context, std::string_view name);

/// Checks that a slot of the current table, or kNoSlot, has a value to read, and stores the error if not.
/// With `complain`, the name goes into the error report and the settings file.
bool RequireValue(InterpreterContext& context, Slot slot, bool complain);

/// The text of `name` or `name[1,2]`; nothing when there is no such value. It clears the pending error.
std::optional<std::string> GetVariableText(InterpreterContext& context, std::string_view name);

// These create or replace a variable. On failure the error is stored and the variable is unchanged.
bool SetVariable(InterpreterContext& context, std::string_view name, int32_t integer);
bool SetVariable(InterpreterContext& context, std::string_view name, std::string_view text);
bool SetVariable(InterpreterContext& context, std::string_view name, std::wstring_view text);
bool DefineVariable(InterpreterContext& context, std::string_view name, const ValueFields& value);

/// Drops the variables that begin with the text before the pattern's closing '*', and counts them.
int32_t DoDropWild(InterpreterContext& context, Text<char> pattern);

/// Splits a parameter line into param1 ... paramN, and gives N, which is also stored in param0.
template <typename Char>
int32_t DoParseData(InterpreterContext& context, Text<Char> line);

/// The open table with this id, or null.
VariableTable* FindTable(const InterpreterContext& context, uint16_t id);

/// Makes another table the current one, until the returned object dies.
inline Restore<VariableTable*> EnterVarFrame(InterpreterContext& context, VariableTable& table) {
    return {context.Variables, &table};
}

/// The variable or element that `value` was read from; null when there is none, or none any more.
ValueFields* SourceOf(const InterpreterContext& context, const ValueRecord& value);

}  // namespace zor
