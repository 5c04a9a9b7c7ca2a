// What the operators do to values. The left or only operand receives the result.
#pragma once

#include "engine/value.h"

namespace zor {

/// Arithmetic, bitwise and logical operators, and ':'.
bool ApplyBinaryOperator(InterpreterContext& context, Token operation, Value& left, Value& right);

/// The relational operators. The operands decide whether numbers or texts are compared.
bool CompareValues(InterpreterContext& context, Token operation, Value& left, Value& right);

bool ApplyUnaryOperator(InterpreterContext& context, Token operation, Value& operand);

/// Gives the value an integer form if it can have one without rounding, else a float form. Stores no error.
bool ValueToNumber(InterpreterContext& context, ValueFields& value);

}  // namespace zor
