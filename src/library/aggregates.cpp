// The built-ins that combine any number of values. They read their arguments from the line themselves.
#include "engine/builtin.h"
#include "engine/evaluator.h"
#include "library/messages.h"
#include "library/text_builder.h"

namespace zor {
namespace {

/// Evaluates the arguments up to the closing parenthesis and hands each to `take`. False on an error.
template <typename Take>
bool ForEachArgument(InterpreterContext& context, MessageId syntaxError, Take take) {
    for (bool more = true; more;) {
        Value argument(context);
        if (!NextExpression(context, argument)) return false;
        more = context.Tokens.Is(Token::Comma);
        if (!more && !context.Tokens.Is(Token::CloseParen)) return context.Fail(syntaxError);
        if (!take(argument)) return false;
    }
    return true;
}

template <typename Char>
Value JoinTexts(InterpreterContext& context, std::span<Value> values) {
    uint64_t units = 0;
    for (Value& value : values) {
        if (!ForChar<Char>(ValueToString, ValueToUnicode)(context, value))
            return context.FailIfClear(Error::NotConvertibleToString);
        units += value.AsText<Char>().size();
    }
    TextBuilder<Char> result(context, units);
    for (const Value& value : values) result.Append(value.AsText<Char>());
    return result.Finish();
}

Value DoStrCat(InterpreterContext& context) {
    constexpr size_t kUsualCount = 6, kLargestCount = 1024;
    std::vector<Value> values;
    values.reserve(kUsualCount);
    bool wide = false;
    const auto keep = [&](Value& argument) -> bool {
        if (values.size() == kLargestCount) return context.Fail(Error::StrCatSyntax);
        wide |= argument.Has(kWideText | kComValue);
        values.push_back(std::move(argument));
        return true;
    };
    if (!ForEachArgument(context, Error::StrCatSyntax, keep)) return Value(context);
    return wide ? JoinTexts<wchar_t>(context, values) : JoinTexts<char>(context, values);
}

bool RequireNumber(InterpreterContext& context, Value& value) {
    return ValueToFloat(context, value) || context.Fail(Error::NotConvertibleToNumber);
}

double DoAverage(InterpreterContext& context) {
    double sum = 0;
    int32_t count = 0;
    const auto add = [&](Value& argument) {
        if (!RequireNumber(context, argument)) return false;
        sum += argument.Float;
        ++count;
        return true;
    };
    return ForEachArgument(context, Error::AggregateSyntax, add) ? sum / count : 0;
}

enum class Extreme { Smallest, Largest };

/// An integer when all the arguments are integers, else a float.
template <Extreme Wanted>
Value DoExtreme(InterpreterContext& context) {
    std::optional<double> best;
    bool allIntegers = true;
    const auto compare = [&](Value& argument) {
        allIntegers &= ValueToInteger(context, argument, false);
        if (!RequireNumber(context, argument)) return false;
        const double number = argument.Float;
        if (!best || (Wanted == Extreme::Largest ? !(*best >= number) : *best > number)) best = number;
        return true;
    };

    Value result(context);
    if (!ForEachArgument(context, Error::AggregateSyntax, compare)) return result;
    if (allIntegers && *best >= INT32_MIN && *best <= INT32_MAX) {
        result.SetInteger(static_cast<int32_t>(*best));
    } else {
        result.SetFloat(*best);
    }
    return result;
}

}  // namespace

BUILTIN(Average, Quiet(Bind<DoAverage>));
BUILTIN(Max, Quiet(Bind<DoExtreme<Extreme::Largest>>));
BUILTIN(Min, Quiet(Bind<DoExtreme<Extreme::Smallest>>));
BUILTIN(StrCat, Quiet(Bind<DoStrCat>));

}  // namespace zor
