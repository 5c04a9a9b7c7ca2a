// Testing and converting numbers, and the floating-point functions.
#include <bit>
#include <cmath>

#include "engine/builtin.h"

namespace zor {
namespace {

/// The lowest integer stays as it is, as it does under the minus operator.
uint32_t DoAbs(int32_t number) {
    // The subtraction is unsigned because negating the lowest int32_t as a signed number would
    // overflow, which is undefined. 0 - 0x80000000 wraps to 0x80000000, the same bits again.
    return number < 0 ? 0 - static_cast<uint32_t>(number) : number;
}

/// The call gate has already rounded it.
int32_t DoInt(int32_t number) {
    return number;
}

bool DoIsInt(InterpreterContext& context, Value& value) {
    // A text that is no number is an ordinary answer here, not an error of the script, so the
    // error number is guarded while the conversions are tried.
    const Restore error(context.ErrorNumber);
    // The value is turned into text first, so even a value that already holds a number is judged
    // by its written form.
    return ValueToString(context, value) && ValueToInteger(context, value, false);
}

bool DoIsFloat(InterpreterContext& context, Value& value) {
    const Restore error(context.ErrorNumber);
    return ValueToString(context, value) && ValueToFloat(context, value);
}

// Reinterprets 32 bits instead of converting the number: the integer 1065353216 (0x3F800000)
// becomes 1.0, and 1.0 becomes 1065353216 again.
Value DoDataCast(InterpreterContext& context, Value& value, int32_t mode) {
    enum { kBitsToFloat, kFloatToBits };
    Value result(context);
    if (mode == kBitsToFloat) {
        if (!ValueToInteger(context, value)) return context.FailIfClear(Error::NotConvertibleToNumber);
        result.SetFloat(std::bit_cast<float>(value.Integer));
    } else if (mode == kFloatToBits) {
        if (!ValueToFloat(context, value)) return context.FailIfClear(Error::NotConvertibleToFloat);
        // A script's float is a double. It is narrowed to single precision first, since only 32
        // bits fit into the integer, so digits beyond that precision are lost.
        result.SetInteger(std::bit_cast<int32_t>(static_cast<float>(value.Float)));
    } else {
        context.Fail(Error::BadMode);
    }
    return result;
}

/// What a function reports besides a result that is not a number. The others give infinities silently.
enum class Reports { Nothing, Domain, Overflow };

template <double (*Function)(double), Reports Reported>
void DoFloatFunction(Call& call) {
    constexpr double kSubstitute = 1.0;
    const double x = call.Arguments[0].Float;
    double y = Function(x);
    // The argument is tested, not the result: acos(2) stores MathDomain and gives 1.0. A NaN
    // argument fails this comparison and falls through to the NaN branch.
    if (Reported == Reports::Domain && std::fabs(x) > 1) {
        call.Context.Fail(Error::MathDomain);
        y = kSubstitute;
    } else if (Reported == Reports::Overflow && std::isinf(y) && std::isfinite(x)) {
        // An infinite argument may give an infinite result without complaint. Only a finite one
        // that grows too large, such as cosh(1000), counts as overflow.
        call.Context.Fail(Error::MathOverflow);
        y = kSubstitute;
    } else if (std::isnan(y)) {
        // Here the error is stored but the NaN stays the result, as for sqrt(-1); no substitute
        // takes its place.
        call.Context.Fail(Error::NotANumber);
    }
    call.Result.SetFloat(y);
}

template <double (*Function)(double), Reports Reported = Reports::Nothing>
constexpr Builtin FloatFunction = Quiet(Raw(DoFloatFunction<Function, Reported>));

/// Unlike the library's, it leaves the sign of -0.0 alone.
double Magnitude(double x) {
    return x < 0 ? -x : x;
}

}  // namespace

BUILTIN(Abs, Quiet(Bind<DoAbs>));
BUILTIN(Acos, FloatFunction<acos, Reports::Domain>);
BUILTIN(Asin, FloatFunction<asin, Reports::Domain>);
BUILTIN(Atan, FloatFunction<atan>);
BUILTIN(Ceiling, FloatFunction<ceil>);
BUILTIN(Cos, FloatFunction<cos>);
BUILTIN(Cosh, FloatFunction<cosh, Reports::Overflow>);
BUILTIN(DataCast, Quiet(Bind<DoDataCast>));
BUILTIN(Exp, FloatFunction<exp>);
BUILTIN(Fabs, FloatFunction<Magnitude>);
BUILTIN(Floor, FloatFunction<floor>);
BUILTIN(Int, Quiet(Bind<DoInt>));
BUILTIN(IsFloat, Quiet(Bind<DoIsFloat>));
BUILTIN(IsInt, Quiet(Bind<DoIsInt>));
// IsNumber is bound to the same function as IsFloat, so a change to DoIsFloat changes both.
BUILTIN(IsNumber, Quiet(Bind<DoIsFloat>));
BUILTIN(Log10, FloatFunction<log10>);
BUILTIN(LogE, FloatFunction<log>);
BUILTIN(Sin, FloatFunction<sin>);
BUILTIN(Sinh, FloatFunction<sinh, Reports::Overflow>);
BUILTIN(Sqrt, FloatFunction<sqrt>);
BUILTIN(Tan, FloatFunction<tan>);
BUILTIN(Tanh, FloatFunction<tanh>);

}  // namespace zor
