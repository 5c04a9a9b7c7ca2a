#include "engine/evaluator.h"

#include "engine/array.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/operators.h"
#include "engine/pointers.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "engine/variables.h"

namespace zor {
namespace {

/// From the loosest to the tightest. Every level is left-associative, and none short-circuits.
enum Precedence { kNotBinary, kLogical, kBitwise, kComparison, kConcat, kShift, kAdditive, kMultiplicative, kPower };

constexpr Precedence PrecedenceOf(Token token) {
    using enum Token;
    switch (token) {
        case LogicalAnd:
        case LogicalOr: return kLogical;
        case Ampersand:
        case Bar:
        case Caret: return kBitwise;
        case Assign:
        case Equal:
        case NotEqual:
        case LessGreater:
        case Less:
        case LessEqual:
        case Greater:
        case GreaterEqual: return kComparison;
        case Colon: return kConcat;
        case ShiftLeft:
        case ShiftRight: return kShift;
        case Plus:
        case Minus: return kAdditive;
        case Star:
        case Slash:
        case Mod: return kMultiplicative;
        case Power: return kPower;
        default: return kNotBinary;
    }
}

constexpr double kFloatConstants[] = {
    3.141592653589793,   // @pi
    2.718281828459045,   // @e
    0.017453292519943,   // @deg2rad
    57.29577951308232,   // @rad2deg
    6.6256e-34,          // @planckjoules
    6.6252e-27,          // @planckergs
    32.174,              // @gftsec
    9.80665,             // @gmtsec
    1.66043e-27,         // @amc
    6.02252e+23,         // @avogadro
    1.38054e-23,         // @boltzmann
    8.8541853e-12,       // @electric
    0.5772156649015339,  // @eulers
    96487.0,             // @faraday
    1.618033988749895,   // @goldenratio
    6.67e-11,            // @gravitation
    299792500.0,         // @lightmtps
    1.256637,            // @magfield
    206.265,             // @parsec
    186272.0,            // @lightmps
};
constexpr const char* kTextConstants[] = {"\r\n", "\t", "\r", "\n"};

/// The arguments of one call. Only those that are given are constructed.
class ArgumentList {
public:
    ArgumentList() {}
    ArgumentList(const ArgumentList&) = delete;
    ~ArgumentList() { std::destroy_n(values_, count_); }

    Value& Add(InterpreterContext& context) { return *std::construct_at(&values_[count_++], context); }
    std::span<Value> Values() { return {values_, count_}; }

private:
    size_t count_ = 0;
    union {
        Value values_[kMaxArguments];
    };
};

bool ParsePrimary(InterpreterContext& context, Value& result);

/// Parses operands and the operators between them that bind tighter than `floor`.
bool ParseBinary(InterpreterContext& context, Value& result, Precedence floor) {
    if (!ParsePrimary(context, result)) return false;
    for (;;) {
        const Token operation = context.Tokens.Current.Number;
        const Precedence precedence = PrecedenceOf(operation);
        if (precedence <= floor) return true;
        if (operation == Token::Assign) return FailWithHint(context, Error::AssignmentNotLegal, Hint::UseDoubleEquals);

        Value right(context);
        if (!NextToken(context) || !ParseBinary(context, right, precedence)) return false;
        const auto apply = precedence == kComparison ? CompareValues : ApplyBinaryOperator;
        if (!apply(context, operation, result, right)) return false;
    }
}

bool ParseVariable(InterpreterContext& context, Value& result) {
    VariableTable& table = *context.Variables;
    const Slot slot = context.Tokens.VariableSlot;
    if ((slot == kNoSlot || !table[slot].Has(kAnyValue)) && !RequireValue(context, slot, true)) return false;
    if (!NextToken(context)) return false;

    if (context.Tokens.Is(Token::OpenBracket) && (table[slot].Has(kArray) || table[slot].HasComArray())) {
        return ReadElement(context, table, slot, result) && NextToken(context);
    }
    return result.Load(table, slot);
}

[[gnu::noinline]] bool ReadString(InterpreterContext& context, Value& result) {
    const Lexeme& lexeme = context.Tokens.Current;
    if (lexeme.IsVerbatim) return result.SetText(context.Tokens.Spelling().substr(1, lexeme.ContentLength));
    return result.SetText(TokenText(context));
}

[[gnu::noinline]] bool ReadFloat(InterpreterContext& context, Value& result) {
    result.SetFloat(TextToFloat(context, context.Tokens.Spelling()).value_or(0));
    return !context.Failed();
}

bool ReadConstant(uint32_t value, Value& result) {
    const size_t number = value & 0xFF;
    if (value - number == kTextConstant)
        return result.SetText(number < std::size(kTextConstants) ? kTextConstants[number] : "");
    if (value - number == kFloatConstant) {
        result.SetFloat(number < std::size(kFloatConstants) ? kFloatConstants[number] : 0);
    } else {
        result.SetInteger(static_cast<int32_t>(value));
    }
    return true;
}

bool ParsePrefixed(InterpreterContext& context, Token operation, Value& result) {
    if (!NextToken(context, operation == Token::Ampersand ? NewName::DeclareAsSet : NewName::Declare)) return false;
    if (operation == Token::Star && context.Tokens.Is(Token::OleObject)) {
        context.Tokens.MemberViaPointer = true;
        return ParsePrimary(context, result);
    }

    if (!ParsePrimary(context, result)) return false;
    if (operation == Token::Ampersand) return TakeAddress(context, result);
    if (operation == Token::Star && result.Has(kAnyText)) return FollowPointer(context, result);
    return ApplyUnaryOperator(context, operation, result);
}

[[gnu::noinline]] bool FailWithoutOpenParen(InterpreterContext& context, std::string_view name) {
    AppendExtraErrorInfo(context, std::string(name) + ' ' + LoadText(Hint::NoOpenParenthesis));
    return context.Fail(Error::OpeningParenthesisMissing);
}

bool ReadOpenParen(InterpreterContext& context) {
    const std::string_view name = context.Tokens.Spelling();
    return NextToken(context) && (context.Tokens.Is(Token::OpenParen) || FailWithoutOpenParen(context, name));
}

bool ParseArguments(InterpreterContext& context, size_t required, size_t allowed, ArgumentList& arguments) {
    const TokenState& tokens = context.Tokens;
    if (!NextToken(context)) return false;
    for (size_t number = 1; number <= allowed; ++number) {
        if (number > required && tokens.Is(Token::CloseParen)) break;
        if (number > 1 && !NextToken(context)) return false;
        if (!ProcessSubExpression(context, arguments.Add(context))) return false;

        const bool delimited = tokens.Is(Token::Comma) || (number >= required && tokens.Is(Token::CloseParen));
        if (number < allowed && !delimited) return FailWithHint(context, Error::IllegalDelimiter, Hint::MoreParameters);
    }
    return RequireCloseParen(context);
}

/// Apart from its callers, so that only calls pay for the argument list's room on the stack.
[[gnu::noinline]] bool ParseCall(InterpreterContext& context, Token function, const KeywordRecord& keyword,
                                 Value& result) {
    const size_t required = RequiredArguments(keyword);
    const size_t allowed = required + OptionalArguments(keyword);
    if (required != kVariadic && allowed > kMaxArguments) return context.Fail(Error::TooManyArgumentsDefined);
    if (function != Token::OleObject && !ReadOpenParen(context)) return false;

    ArgumentList arguments;
    if (required != kVariadic && !ParseArguments(context, required, allowed, arguments)) return false;
    CallBuiltin(context, function, arguments.Values(), result);
    return !context.Failed();
}

bool ParseKeyword(InterpreterContext& context, Value& result) {
    if (StackIsLow(context)) return context.Fail(Error::NestingTooComplex);
    const Token token = context.Tokens.Current.Number;
    if (token == Token::OpenParen) {
        if (!NextExpression(context, result)) return false;
        return context.Tokens.Is(Token::CloseParen) ? NextToken(context) : context.Fail(Error::UnbalancedParenthesis);
    }

    const KeywordRecord& keyword = KeywordOf(context, token);
    switch (keyword.Kind) {
        case kPrefix: return ParsePrefixed(context, token, result);
        case kFunction: return ParseCall(context, token, keyword, result) && NextToken(context);
        case kNameFunction:
            return ReadOpenParen(context) && CallNameFunction(context, token, result) && NextToken(context);
        case kConstant: return ReadConstant(keyword.Value, result) && NextToken(context);
        default: return context.Fail(keyword.Kind & kUnavailable ? Error::FunctionNotAvailable : Error::IllegalSyntax);
    }
}

bool ParsePrimary(InterpreterContext& context, Value& result) {
    switch (context.Tokens.Current.Kind) {
        case TokenKind::Variable: return ParseVariable(context, result);
        case TokenKind::Keyword: return ParseKeyword(context, result);
        case TokenKind::Integer: result.SetInteger(context.Tokens.Current.Integer); return NextToken(context);
        case TokenKind::String: return ReadString(context, result) && NextToken(context);
        case TokenKind::Float: return ReadFloat(context, result) && NextToken(context);
        default: return context.Fail(Error::IllegalSyntax);
    }
}

/// True when the current token is a name and a single '=' follows it.
bool StartsAssignment(const TokenState& tokens) {
    if (tokens.Current.Kind != TokenKind::Variable) return false;
    const char* next = tokens.ParsePointer;
    while (IsBlank(*next)) ++next;
    return next[0] == '=' && next[1] != '=';
}

}  // namespace

bool ParseLogical(InterpreterContext& context, Value& result) {
    return ParseBinary(context, result, kNotBinary);
}

bool ProcessSubExpression(InterpreterContext& context, Value& result) {
    if (StartsAssignment(context.Tokens))
        return FailWithHint(context, Error::AssignmentNotLegal, Hint::UseDoubleEquals);
    return ParseLogical(context, result);
}

ArrayElement* ParseSubscripts(InterpreterContext& context, MyArray* array) {
    if (!array || array->DimensionCount == 0) return context.Fail(Error::ArrayEmpty);
    if (StackIsLow(context)) return context.Fail(Error::NestingTooComplex);

    const TokenState& tokens = context.Tokens;
    uint32_t index = 0;
    size_t count = 0;
    do {
        Value subscript(context);
        if (!NextExpression(context, subscript)) return nullptr;
        if (!tokens.Is(Token::Comma) && !tokens.Is(Token::CloseBracket)) return context.Fail(Error::ArraySyntax);
        if (!ValueToInteger(context, subscript)) return context.Fail(Error::SubscriptNotNumeric);
        const uint32_t size = array->Sizes[count++];
        if (static_cast<uint32_t>(subscript.Integer) >= size) return context.Fail(Error::SubscriptOutOfBounds);
        index = index * size + subscript.Integer;
    } while (count < array->DimensionCount && tokens.Is(Token::Comma));

    if (count < array->DimensionCount) return context.Fail(Error::WrongSubscriptCount);
    if (!tokens.Is(Token::CloseBracket)) return context.Fail(Error::ArraySyntax);
    return &array->Data[index];
}

bool ReadElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result) {
    if (table[slot].HasComArray()) {
        ReadSafeArrayElement(context, table, slot, result);
        return !context.Failed();
    }

    const HeldArray array(context, table[slot].Array);
    ArrayElement* element = ParseSubscripts(context, array.get());
    if (!element) return false;
    if (element->Flags == 0) return context.Fail(Error::UninitializedElement);
    return result.Load(*array.get(), *element);
}

bool RequireEndOfLine(InterpreterContext& context) {
    return context.Tokens.AtEnd() || FailWithHint(context, Error::ExpressionContinues, Hint::ExtraCharacters);
}

bool RequireCloseParen(InterpreterContext& context) {
    return context.Tokens.Is(Token::CloseParen) ||
           FailWithHint(context, Error::WrongArgumentCount, Hint::MissingParenthesis);
}

}  // namespace zor
