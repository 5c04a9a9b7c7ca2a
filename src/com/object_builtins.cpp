// The built-ins that obtain and close objects and make typed values.
#include "com/object_source.h"
#include "com/to_variant.h"
#include "engine/builtin.h"
#include "engine/evaluator.h"
#include "engine/variables.h"

namespace zor {
namespace {

Value DoObjectCreate(InterpreterContext& context, Text<wchar_t> progId, std::optional<Text<wchar_t>> server) {
    return CreateObjectValue(context, progId.c_str(), server ? server->c_str() : nullptr);
}

Value DoObjectOpen(InterpreterContext& context, Text<wchar_t> name) {
    return IsMonikerName(name) ? GetObjectValue(context, name.c_str(), nullptr)
                               : CreateObjectValue(context, name.c_str());
}

Value DoObjectAccess(InterpreterContext& context, Text<wchar_t> name, bool mayCreate) {
    const wchar_t* progId = IsMonikerName(name) ? nullptr : name.c_str();
    Value object = GetObjectValue(context, progId ? nullptr : name.c_str(), progId);
    if (!context.Failed() || !mayCreate) return object;
    context.ClearError();
    return CreateObjectValue(context, progId);
}

bool RequireDelimiter(InterpreterContext& context) {
    const TokenState& tokens = context.Tokens;
    return tokens.Is(Token::Comma) || tokens.Is(Token::CloseParen) || context.Fail(Error::IllegalDelimiter);
}

bool RequireToken(InterpreterContext& context, Token delimiter) {
    return context.Tokens.Is(delimiter) || context.Fail(Error::WrongArgumentCount);
}

/// Reads a list whose arguments may each be left out; those keep their flags of 0.
bool ReadArgumentList(InterpreterContext& context, std::span<Value> arguments) {
    const TokenState& tokens = context.Tokens;
    for (Value& argument : arguments) FreeValue(context, argument);
    for (Value& argument : arguments) {
        if (!NextToken(context)) return false;
        const bool given = !tokens.Is(Token::Comma) && !tokens.Is(Token::CloseParen);
        if (given && !(ProcessSubExpression(context, argument) && RequireDelimiter(context))) return false;
        if (tokens.Is(Token::CloseParen)) break;
    }
    return RequireToken(context, Token::CloseParen);
}

Value DoObjectGet(InterpreterContext& context) {
    Value arguments[] = {Value(context), Value(context)};
    if (!ReadArgumentList(context, arguments)) return Value(context);
    for (Value& argument : arguments) {
        if (argument.Flags && !ValueToUnicode(context, argument))
            return context.FailIfClear(Error::NotConvertibleToString);
    }
    const auto textOf = [](const Value& given) { return given.Flags ? given.AsText<wchar_t>().c_str() : nullptr; };
    return GetObjectValue(context, textOf(arguments[0]), textOf(arguments[1]));
}

bool DoObjectClose(InterpreterContext& context, Value& object) {
    ValueFields* source = SourceOf(context, object);
    if (!source || !HoldsInterface(object)) return context.Fail(Error::NothingToClose);
    Value zero(context);
    MoveValue(context, zero, *source);
    return true;
}

bool ReadTypeArgument(InterpreterContext& context, VARTYPE& type) {
    Value name(context);
    if (!NextToken(context)) return false;
    if (context.Tokens.Is(Token::CloseParen)) return context.Fail(Error::WrongArgumentCount);
    if (!ProcessSubExpression(context, name) || !RequireDelimiter(context) || !RequireToken(context, Token::Comma) ||
        !RequireText<char>(context, name)) {
        return false;
    }
    const auto named = VarTypeFromName(name.AsText<char>());
    type = named.value_or(VT_EMPTY);
    return named || context.Fail(Error::UnsupportedVariantType);
}

bool ReadValueArgument(InterpreterContext& context, VARTYPE type, Value& value) {
    const TokenState& tokens = context.Tokens;
    if (!NextToken(context)) return false;

    // A decimal is made from the digits of a literal, most of which a float would lose.
    const bool isNumber = tokens.Current.Kind == TokenKind::Integer || tokens.Current.Kind == TokenKind::Float;
    if (type == VT_DECIMAL && isNumber && *SkipBlanks(context) == ')')
        return value.SetText(tokens.Spelling()) && NextToken(context);
    return ProcessSubExpression(context, value) && RequireDelimiter(context) &&
           RequireToken(context, Token::CloseParen);
}

bool IsZero(InterpreterContext& context, const Value& value) {
    const Restore error(context.ErrorNumber);
    Value number(context);
    return number.SetCopy(value, ComCopy::Share) && ValueToInteger(context, number) && number.Integer == 0;
}

Value DoObjectType(InterpreterContext& context) {
    VARTYPE type = VT_EMPTY;
    Value value(context);
    if (!ReadTypeArgument(context, type) || !ReadValueArgument(context, type, value)) return value;
    value.ForgetSource();

    if (type == VT_DISPATCH && IsZero(context, value)) {
        SetComValue(context, value, Variant::FromDispatch({}));
    } else if (!ConvertToComValue(context, value, type)) {
        if (context.ErrorNumber == Error::OleTypeMismatch) context.Fail(Error::BadTypedValue);
    } else if (type == VT_ARRAY ? !value.HasComArray() : value.Variant.vt != type) {
        context.Fail(Error::BadTypedValue);
    }
    return value;
}

}  // namespace

BUILTIN(CreateObject, Bind<DoObjectCreate>);
BUILTIN(GetObject, Bind<DoObjectGet>);
BUILTIN(ObjectAccess, Bind<DoObjectAccess>);
BUILTIN(ObjectClose, Bind<DoObjectClose>);
BUILTIN(ObjectCreate, Bind<DoObjectCreate>);
BUILTIN(ObjectGet, Bind<DoObjectGet>);
BUILTIN(ObjectOpen, Bind<DoObjectOpen>);
BUILTIN(ObjectType, Quiet(Bind<DoObjectType>));

}  // namespace zor
