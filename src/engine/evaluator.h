// Evaluates expressions straight from the token stream. Each function starts at the current token,
// leaves the first token that it cannot use current, and answers false on an error.
#pragma once

#include "engine/tokenizer.h"
#include "engine/value.h"

namespace zor {

/// An expression. `name = ...` in its place is an error.
bool ProcessSubExpression(InterpreterContext& context, Value& result);

/// Reads the next token, then the expression that begins with it.
inline bool NextExpression(InterpreterContext& context, Value& result) {
    return NextToken(context) && ProcessSubExpression(context, result);
}

/// An expression, without the look for an assignment.
bool ParseLogical(InterpreterContext& context, Value& result);

/// An expression or an assignment; the result of that is the value assigned.
bool ProcessExpressionStatement(InterpreterContext& context, Value& result);

/// The same for a statement that begins with '*'. The parse pointer stands at that '*'.
bool ProcessPointerStatement(InterpreterContext& context, Value& result);

/// The element that the subscripts name. The current token is '[' before and ']' after. The caller
/// holds a reference to the array.
ArrayElement* ParseSubscripts(InterpreterContext& context, MyArray* array);

/// Reads an element of the script or COM array in a variable; tokens as for ParseSubscripts.
bool ReadElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result);

/// Fails unless the current token is the end of the line.
bool RequireEndOfLine(InterpreterContext& context);

/// Fails unless the current token is the ')' that ends an argument list.
bool RequireCloseParen(InterpreterContext& context);

/// Runs Drop, IsDefined or another of the built-ins that take a name. The current token is '(' before
/// and ')' after.
bool CallNameFunction(InterpreterContext& context, Token function, Value& result);

}  // namespace zor
