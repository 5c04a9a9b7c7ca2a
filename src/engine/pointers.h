// Variable pointers: texts that name a variable of a particular table.
#pragma once

#include "engine/value.h"

namespace zor {

constexpr std::string_view kPointerPrefix = "#VAR$PTR#";

struct PointerTarget {
    VariableTable* Table;
    VariableName Name;

    /// kNoSlot when the variable has been dropped.
    Slot Find() const { return Table->Find(Name); }
};

std::string MakePointerText(const VariableTable& table, Slot slot);

/// Nothing, with the error stored, for a text that is no pointer or whose table is gone.
std::optional<PointerTarget> ParseVarPointer(InterpreterContext& context, std::string_view text);

/// The same for the text of a value.
std::optional<PointerTarget> PointerIn(InterpreterContext& context, const ValueFields& value);

/// Stores no error.
bool IsPointerToArray(InterpreterContext& context, std::string_view text);

/// Prefix '&': an operand read from a variable becomes a pointer to it.
bool TakeAddress(InterpreterContext& context, Value& operand);

/// Prefix '*': a pointer becomes its variable's value, or the element that the subscripts after it name.
bool FollowPointer(InterpreterContext& context, Value& operand);

}  // namespace zor
