#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/services.h"
#include "engine/texts.h"

namespace zor {
namespace {

bool HasUnicodeArgument(const KeywordRecord& function, std::span<const Value> arguments) {
    for (size_t index = 0; index < arguments.size(); ++index) {
        const Value& argument = arguments[index];
        if (!argument.Has(kWideText) && !(argument.Has(kComValue) && IsVariantString(argument))) continue;
        const ArgTypeCode type = ArgumentType(function, index);
        if (type == ArgTypeCode::ByUnicode || (type == ArgTypeCode::ByUnicodeOnNT && Platform.IsWinNT)) return true;
    }
    return false;
}

bool RequireInteger(InterpreterContext& context, Value& argument, size_t index) {
    if (ValueToInteger(context, argument) || (ValueToFloat(context, argument) && ValueToInteger(context, argument)))
        return true;
    AppendExtraErrorInfo(context, FillPlaceholders(LoadText(Hint::ArgumentNotConverted), {IntToText(index + 1)}));
    return context.Fail(Error::NotConvertibleToNumber);
}

bool RequireArray(InterpreterContext& context, Value& argument) {
    if (argument.HasComArray() && !ConvertVariantValue(context, kArray, argument))
        return context.FailIfClear(Error::VariableNotAnArray);
    if (!argument.Has(kArray)) return context.Fail(Error::VariableNotAnArray);
    return argument.Array || context.Fail(Error::ArrayAccess);
}

bool ConvertArgument(Call& call, ArgTypeCode type, size_t index) {
    InterpreterContext& context = call.Context;
    Value& argument = call.Arguments[index];
    const auto text = [&](bool wide) {
        return wide ? RequireText<wchar_t>(context, argument) : RequireText<char>(context, argument);
    };

    switch (type) {
        case ArgTypeCode::Any: return true;
        case ArgTypeCode::Ansi: return text(false);
        case ArgTypeCode::Wide: return text(true);
        case ArgTypeCode::ByUnicode: return text(call.Unicode);
        case ArgTypeCode::ByPlatform: return text(Platform.IsWinNT);
        case ArgTypeCode::ByUnicodeOnNT: return text(call.Unicode && Platform.IsWinNT);
        case ArgTypeCode::Float:
            return ValueToFloat(context, argument) || context.FailIfClear(Error::NotConvertibleToFloat);
        case ArgTypeCode::Array: return RequireArray(context, argument);
        case ArgTypeCode::Com:
            return argument.Has(kComValue) || ArgToComValue(context, argument) ||
                   context.Fail(Error::NotConvertibleToVariant);
        default: return RequireInteger(context, argument, index);
    }
}

void Dispatch(Call& call) {
    InterpreterContext& context = call.Context;
    if (call.Function == Token::OleObject) return DoOleObjectCall(context, call.Result);
    if (IsUdfToken(call.Function))
        return InvokeUdf(context, call.Function - Token::FirstUdf, call.Result, call.Arguments);

    const KeywordRecord& function = KeywordOf(context, call.Function);
    call.Unicode = HasUnicodeArgument(function, call.Arguments);
    for (size_t index = 0; index < call.Arguments.size(); ++index) {
        if (!ConvertArgument(call, ArgumentType(function, index), index)) return;
    }

    static constexpr Builtin kOutside{CallExtenderFunction};
    const Builtin* builtin = call.Function >= Token::FirstHost ? &kOutside : FindBuiltin(call.Function);
    if (!builtin) return void(context.Fail(Error::FunctionNotDefined));
    builtin->Handler(call);
    context.PumpDue |= builtin->MayQueueMessages;
}

}  // namespace

void CallBuiltin(InterpreterContext& context, Token function, std::span<Value> arguments, Value& result) {
    result.SetInteger(0);
    Call call{context, function, arguments, result};
    Guarded(context, [&] { Dispatch(call); });

    // A number never leaves a call with a cached text.
    if (result.Has(kInteger | kFloat) && result.Has(kAnsiText)) {
        context.Heap.Free(std::exchange(result.AnsiText, 0));
        result.Flags &= ~kAnsiText;
    }
}

}  // namespace zor
