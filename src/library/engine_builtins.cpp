// The built-ins that are little more than the engine's own services: arrays, variables, Call, errors.
#include "engine/array.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/services.h"
#include "engine/variables.h"

namespace zor {
namespace {

Subscripts SubscriptsIn(std::span<const Value> arguments) {
    Subscripts subscripts{};
    std::ranges::transform(arguments, subscripts.begin(), &Value::Integer);
    return subscripts;
}

/// A COM array was turned into a script array for the call; its variable keeps the changed one.
void BindArrayToVariable(InterpreterContext& context, const Value& array) {
    ValueFields* variable = array.IsFromVariable() ? SourceOf(context, array) : nullptr;
    if (variable && variable->HasComArray()) CopyValue(context, array, *variable);
}

void DoArrDimension(Call& call) {
    CreateArray(call.Context, call.Result, SubscriptsIn(call.Arguments));
}

int32_t DoArrInfo(InterpreterContext& context, Value& value, int32_t request) {
    enum { kIsArray = -1, kDimensionCount = 0, kElementCount = 6 };
    if (value.HasComArray()) return SafeArrayArrInfo(context, value, request);
    if (request == kIsArray) return value.Has(kArray);
    if (!value.Has(kArray)) return context.Fail(Error::ParameterNotAnArray);
    if (request < kDimensionCount || request > kElementCount) return context.Fail(Error::BadArrInfoRequest);

    const MyArray& array = *value.Array;
    if (request == kDimensionCount) return array.DimensionCount;
    return static_cast<int32_t>(request == kElementCount ? array.ElementCount : array.Sizes[request - 1]);
}

bool DoArrInitialize(InterpreterContext& context, Value& array, Value& value) {
    if (!FillArray(context, *array.Array, value)) return false;
    BindArrayToVariable(context, array);
    return true;
}

void DoArraySwapElements(Call& call) {
    const MyArray& array = *call.Arguments[0].Array;
    if (array.DimensionCount == 0) return void(call.Context.Fail(Error::ArrayEmpty));
    ArrayElement* first = ElementAt(array, SubscriptsIn(call.Arguments.subspan(1, kMaxDimensions)));
    ArrayElement* second = ElementAt(array, SubscriptsIn(call.Arguments.last(kMaxDimensions)));
    if (!first || !second) return void(call.Context.Fail(Error::SubscriptOutOfBounds));

    std::swap(*first, *second);
    BindArrayToVariable(call.Context, call.Arguments[0]);
    call.Result.SetInteger(1);
}

}  // namespace

BUILTIN(ArrDimension, Quiet(Raw(DoArrDimension)));
BUILTIN(ArrInfo, Quiet(Bind<DoArrInfo>));
BUILTIN(ArrInitialize, Quiet(Bind<DoArrInitialize>));
BUILTIN(ArraySwapElements, Quiet(Raw(DoArraySwapElements)));
BUILTIN(Call, ByUnicode<TWINS(DoCall)>);
BUILTIN(DropWild, Quiet(Bind<DoDropWild>));
BUILTIN(ErrorEvent, Bind<RaiseUserError>);
BUILTIN(ParseData, Quiet(ByUnicode<TWINS(DoParseData)>));

}  // namespace zor
