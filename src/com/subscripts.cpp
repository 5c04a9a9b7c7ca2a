#include "com/subscripts.h"

#include "engine/evaluator.h"

namespace zor {
namespace {

bool LoadScriptElement(InterpreterContext& context, MyArray& array, const SubscriptList& subscripts, Value& element) {
    if (array.DimensionCount == 0) return context.Fail(Error::ArrayEmpty);
    if (subscripts.Count != array.DimensionCount) return context.Fail(Error::WrongSubscriptCount);
    for (size_t dimension = 0; dimension < subscripts.Count; ++dimension) {
        if (static_cast<uint32_t>(subscripts.Values[dimension]) >= array.Sizes[dimension])
            return context.Fail(Error::SubscriptOutOfBounds);
    }
    return element.Load(array, *ElementAt(array, subscripts.Values));
}

/// Script code can have run since the variable was last seen to hold an array.
std::optional<SafeArrayShape> ShapeIn(InterpreterContext& context, const ValueFields& variable) {
    if (variable.HasComArray()) return ShapeOf(context, variable.Variant);
    context.Fail(Error::VariableNotAnArray);
    return std::nullopt;
}

}  // namespace

bool ReadArraySubscripts(InterpreterContext& context, SubscriptList& subscripts) {
    const TokenState& tokens = context.Tokens;
    if (StackIsLow(context)) return context.Fail(Error::NestingTooComplex);
    if (!tokens.Is(Token::OpenBracket) && !NextToken(context)) return false;
    if (!tokens.Is(Token::OpenBracket)) return context.Fail(Error::ArrayNeedsSubscripts);

    do {
        if (subscripts.Count == kMaxDimensions) return context.Fail(Error::WrongSubscriptCount);
        Value subscript(context);
        if (!NextExpression(context, subscript)) return false;
        if (!tokens.Is(Token::Comma) && !tokens.Is(Token::CloseBracket)) return context.Fail(Error::ArraySyntax);
        if (!ValueToInteger(context, subscript)) return context.Fail(Error::SubscriptNotNumeric);
        if (subscript.Integer < 0) return context.Fail(Error::BadArrayDimension);
        subscripts.Values[subscripts.Count++] = subscript.Integer;
    } while (tokens.Is(Token::Comma));
    return true;
}

bool ReplaceByElement(InterpreterContext& context, Value& array) {
    const Value whole = std::move(array);
    SubscriptList subscripts;
    if (!ReadArraySubscripts(context, subscripts)) return false;
    if (whole.Has(kArray)) return LoadScriptElement(context, *whole.Array, subscripts, array);
    const auto shape = ShapeOf(context, whole.Variant);
    return shape && ReadSafeArrayItem(context, *shape, subscripts.Given(), array);
}

void ReadSafeArrayElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result) {
    if (result.Load(table, slot)) ReplaceByElement(context, result);
}

void WriteSafeArrayElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result) {
    SubscriptList subscripts;
    if (!ReadArraySubscripts(context, subscripts)) return;
    auto shape = ShapeIn(context, table[slot]);
    if (!shape || !CheckSubscripts(context, *shape, subscripts.Given()) || !NextToken(context)) return;

    context.Run.PendingAssignment = {table.Id, slot};
    if (!NextExpression(context, result) || !RequireEndOfLine(context) || !UnshareComArray(context, table[slot]))
        return;

    // Releasing the old element can run a handler that drops the array.
    Value held(context);
    if (!held.Load(table, slot)) return;
    shape = ShapeIn(context, held);
    if (shape) WriteSafeArrayItem(context, *shape, subscripts.Given(), result);
}

}  // namespace zor
