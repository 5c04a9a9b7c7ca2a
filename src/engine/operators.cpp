#include "engine/operators.h"

#include <cmath>

#include "engine/services.h"

namespace zor {
namespace {

/// The integer form counts when there is one.
double NumberOf(const ValueFields& number) {
    return number.Has(kInteger) ? number.Integer : number.Float;
}

uint32_t IntPower(uint32_t base, uint32_t exponent) {
    uint32_t power = 1;
    for (; exponent != 0; exponent >>= 1, base *= base) {
        if (exponent & 1) power *= base;
    }
    return power;
}

/// Integer arithmetic wraps.
uint32_t IntegerResult(InterpreterContext& context, Token operation, int32_t left, int32_t right) {
    const auto a = static_cast<uint32_t>(left), b = static_cast<uint32_t>(right);
    if (right == 0 && (operation == Token::Slash || operation == Token::Mod)) return context.Fail(Error::DivideByZero);
    switch (operation) {
        case Token::Plus: return a + b;
        case Token::Minus: return a - b;
        case Token::Star: return a * b;
        case Token::Slash: return right == -1 ? 0 - a : left / right;
        case Token::Mod: return right == -1 ? 0 : left % right;
        case Token::Power: return right < 0 ? context.Fail(Error::NegativeExponent) : IntPower(a, b);
        case Token::Ampersand: return a & b;
        case Token::Bar: return a | b;
        case Token::Caret: return a ^ b;
        case Token::ShiftLeft: return a << (b & 31);
        case Token::ShiftRight: return left >> (b & 31);
        case Token::LogicalAnd: return a && b;
        case Token::LogicalOr: return a || b;
        default: return context.Fail(Error::IllegalBinaryOperation);
    }
}

double FloatPower(InterpreterContext& context, double base, double exponent) {
    if (base == 0 && exponent < 0) return context.Fail(Error::MathSingularity);
    if (base < 0 && exponent != std::trunc(exponent)) return context.Fail(Error::MathDomain);
    return std::pow(base, exponent);
}

double FloatResult(InterpreterContext& context, Token operation, double a, double b) {
    if (b == 0 && (operation == Token::Slash || operation == Token::Mod)) return context.Fail(Error::DivideByZero);
    switch (operation) {
        case Token::Plus: return a + b;
        case Token::Minus: return a - b;
        case Token::Star: return a * b;
        case Token::Slash: return a / b;
        case Token::Mod: return a - b * std::trunc(a / b);
        case Token::Power: return FloatPower(context, a, b);
        default: return context.Fail(Error::IllegalBinaryOperation);
    }
}

bool ApplyFloatOperator(InterpreterContext& context, Token operation, Value& left, double right) {
    constexpr double kLargest = 1e300, kSmallest = 1e-300;
    if (operation == Token::LogicalAnd || operation == Token::LogicalOr) {
        left.SetInteger(IntegerResult(context, operation, NumberOf(left) != 0, right != 0));
        return true;
    }
    const double result = FloatResult(context, operation, NumberOf(left), right);
    left.SetFloat(std::fabs(result) < kSmallest ? 0 : result);
    if (std::fabs(result) > kLargest) return context.Fail(Error::MathOverflow);
    return !context.Failed();
}

template <typename Char>
bool ConcatValues(InterpreterContext& context, Value& left, Value& right) {
    constexpr auto convert = ForChar<Char>(ValueToString, ValueToUnicode);
    if (!convert(context, left) || !convert(context, right)) {
        return context.Fail(context.ErrorNumber == Error::OutOfStringMemory ? context.ErrorNumber
                                                                            : Error::NotConvertibleToString);
    }

    const Text<Char> first = left.AsText<Char>(), second = right.AsText<Char>();
    const HeapOffset joined = context.Heap.Allocate((first.size() + second.size() + 1) * sizeof(Char));
    if (!joined) return context.Fail(Error::OutOfStringMemory);
    *std::ranges::copy(second, std::ranges::copy(first, context.Heap.At<Char>(joined)).out).out = 0;

    left.SetInteger(0, ForChar<Char>(kAnsiText, kWideText));
    *ForChar<Char>(&left.AnsiText, &left.WideText) = joined;
    return true;
}

template <typename T>
int Order(T left, T right) {
    return (left > right) - (left < right);
}

/// Floats are equal when they look equal under the Decimals setting.
int CompareFloats(InterpreterContext& context, double left, double right, bool onlyEquality) {
    if (!onlyEquality || left == right) return Order(left, right);
    return FloatToText(context, left) != FloatToText(context, right);
}

template <typename Char>
int CompareTexts(InterpreterContext& context, Value& left, Value& right, bool onlyEquality) {
    if (!RequireText<Char>(context, left) || !RequireText<Char>(context, right)) return 0;
    const Text<Char> a = left.AsText<Char>(), b = right.AsText<Char>();

    // The linguistic comparison is slow, and never finds two different printable ASCII texts equal.
    const auto isPlain = [](Text<Char> text) {
        return std::ranges::all_of(text, [](Char c) { return c >= ' ' && c <= '~'; });
    };
    if (onlyEquality && isPlain(a) && isPlain(b)) return a != b;
    return CompareStrings(a, b, context.Settings.ContextCodePage);
}

/// Negative, 0 or positive. Texts that both spell numbers are compared as numbers.
int Difference(InterpreterContext& context, Value& left, Value& right, bool onlyEquality) {
    for (Value* operand : {&left, &right}) {
        if (operand->Has(kComValue) && !VariantValueForCompare(context, *operand) && context.Failed()) return 0;
        if (!operand->Has(kInteger | kFloat | kAnyText)) return context.Fail(Error::NotConvertibleToNumber);
    }
    const auto isFloat = [](const Value& value) { return !value.Has(kInteger) && value.Has(kFloat); };
    const auto isWide = [](const Value& value) { return !value.Has(kInteger | kFloat | kAnsiText); };
    const bool wide = isWide(left) || isWide(right);

    if (!isFloat(left) && !isFloat(right) && ValueToInteger(context, left) && ValueToInteger(context, right)) {
        return Order(left.Integer, right.Integer);
    }
    const auto isNumber = [&](Value& value) { return value.Has(kInteger) || ValueToFloat(context, value); };
    if (isNumber(left) && isNumber(right)) return CompareFloats(context, NumberOf(left), NumberOf(right), onlyEquality);

    context.ClearError();
    return (wide ? CompareTexts<wchar_t> : CompareTexts<char>)(context, left, right, onlyEquality);
}

}  // namespace

bool ValueToNumber(InterpreterContext& context, ValueFields& value) {
    return value.Has(kInteger | kFloat) || ValueToInteger(context, value, false) || ValueToFloat(context, value);
}

bool ApplyBinaryOperator(InterpreterContext& context, Token operation, Value& left, Value& right) {
    if (operation == Token::Colon) {
        const bool wide = left.Has(kWideText | kComValue) || right.Has(kWideText | kComValue);
        return (wide ? ConcatValues<wchar_t> : ConcatValues<char>)(context, left, right);
    }

    if (!ValueToNumber(context, left) || !ValueToNumber(context, right))
        return context.Fail(Error::NotConvertibleToNumber);
    if (!left.Has(kInteger) || !right.Has(kInteger))
        return ApplyFloatOperator(context, operation, left, NumberOf(right));
    left.SetInteger(static_cast<int32_t>(IntegerResult(context, operation, left.Integer, right.Integer)));
    return !context.Failed();
}

bool CompareValues(InterpreterContext& context, Token operation, Value& left, Value& right) {
    const bool onlyEquality =
        operation == Token::Equal || operation == Token::NotEqual || operation == Token::LessGreater;
    const bool plainIntegers = left.Flags == kInteger && right.Flags == kInteger;
    const int difference =
        plainIntegers ? Order(left.Integer, right.Integer) : Difference(context, left, right, onlyEquality);

    switch (operation) {
        case Token::Equal: left.SetInteger(difference == 0); break;
        case Token::Less: left.SetInteger(difference < 0); break;
        case Token::LessEqual: left.SetInteger(difference <= 0); break;
        case Token::Greater: left.SetInteger(difference > 0); break;
        case Token::GreaterEqual: left.SetInteger(difference >= 0); break;
        default: left.SetInteger(difference != 0); break;
    }
    return !context.Failed();
}

bool ApplyUnaryOperator(InterpreterContext& context, Token operation, Value& operand) {
    if (!ValueToNumber(context, operand)) return context.Fail(Error::NotConvertibleToNumber);
    const bool isInteger = operand.Has(kInteger);
    const bool negate = operation == Token::Minus;

    if (operation == Token::Not) {
        operand.SetInteger(NumberOf(operand) == 0);
    } else if (operation == Token::Tilde && isInteger) {
        operand.SetInteger(~operand.Integer);
    } else if (!negate && operation != Token::Plus) {
        return context.Fail(Error::IllegalUnaryOperation);
    } else if (isInteger) {
        operand.SetInteger(negate ? static_cast<int32_t>(0u - operand.Integer) : operand.Integer);
    } else {
        operand.SetFloat(negate ? -operand.Float : operand.Float);
    }
    return true;
}

}  // namespace zor
