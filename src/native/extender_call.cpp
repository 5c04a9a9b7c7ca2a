// Calls of extender functions and of the host's callback: the arguments, and what a failure becomes.
#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "native/extender_results.h"
#include "native/extender_values.h"
#include "native/extenders.h"
#include "native/flat_arrays.h"

namespace zor {
namespace {

using enum ExtenderInterface;

/// Where a token leads.
struct Target {
    void* Entry = nullptr;
    ExtenderInterface Interface = V4;
    int32_t Request = 0;
    uintptr_t* Instance = nullptr;
};

/// Without an entry for a host that has no callback, or after an error. The host's callback gets its texts as
/// interface 5 does, in the form that its signature asks for, so that a host can print a UTF-16 text whole.
Target FindTarget(InterpreterContext& context, Token token) {
    if (token < Token::FirstExtender) {
        const auto request =
            IsHostToken(token) ? static_cast<int32_t>(token - Token::FirstHost) : static_cast<int32_t>(token);
        return {reinterpret_cast<void*>(context.Host.Callback), V5, request, nullptr};
    }

    const uint32_t number = KeywordOf(context, token).Token;
    ExtenderSlot& slot = context.State<ExtenderState>().Slots.at(number / kFunctionsPerSlot - 1);
    if (void* entry = FindEntryPoint(slot.Module.get(), slot.Interface))
        return {entry, slot.Interface, static_cast<int32_t>(number % kFunctionsPerSlot), &slot.Instance};

    MessageBoxOrLog(context, GetFocus(), LoadText(Label::NoEntryToCall), LoadText(Label::InternalError),
                    MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    return context.Fail(Error::NotAnExtender);
}

/// One call of an entry point, with what follows from it.
class Invocation {
public:
    Invocation(InterpreterContext& context, const Target& target, Value& result)
        : context_(context),
          target_(target),
          services_(MakeExtenderServices(context, &result)),
          current_(context.State<ExtenderState>().Current, &call_) {}

    /// Each of these answers whether the script may go on.
    bool WithTexts(const FiveTexts& texts);
    bool WithRecords(Call& call);
    bool WithFlatRecords(std::span<Value> arguments);

private:
    template <typename Entry, typename Answer, typename... Arguments>
    int32_t Enter(Answer* answer, Arguments... arguments) {
        return reinterpret_cast<Entry*>(target_.Entry)(context_.Host.HostWindow, context_.Host.Module,
                                                       ZOR_EXTENDER_MAGIC, target_.Request, answer, &services_,
                                                       target_.Instance, arguments...);
    }
    bool Conclude(int32_t code);

    InterpreterContext& context_;
    const Target target_;
    ExtenderServices services_;
    ExtenderCall call_;
    const Restore<ExtenderCall*> current_;
};

bool Invocation::WithTexts(const FiveTexts& texts) {
    if (target_.Interface == V1)
        return Conclude(Enter<ZorEntryV1>(ExtenderResultV1, texts[0], texts[1], texts[2], texts[3], texts[4]));

    ExtArgRecord records[std::tuple_size_v<FiveTexts>]{}, scratch{};
    for (size_t index = 0; index < texts.size(); ++index) {
        records[index].Flags = kAnsiText;
        records[index].Pointer = texts[index];
    }
    return Conclude(Enter<ZorEntry>(VevirAnswer, records, std::ssize(records), &scratch));
}

/// The form of an argument's text that an extender gets; 0 for none.
uint32_t TextFormFor(const Call& call, size_t index, ExtenderInterface interfaceCode) {
    const Value& argument = call.Arguments[index];
    if (interfaceCode < V5 || !argument.Has(kWideText)) return kAnsiText;
    if (!argument.Has(kAnsiText)) return kWideText;

    const auto form = [](bool wide) { return wide ? kWideText : kAnsiText; };
    switch (ArgumentType(KeywordOf(call.Context, call.Function), index)) {
        case ArgTypeCode::Ansi: return kAnsiText;
        case ArgTypeCode::Wide:
        case ArgTypeCode::Any: return kWideText;
        case ArgTypeCode::ByUnicode: return form(call.Unicode);
        case ArgTypeCode::ByPlatform: return form(Platform.IsWinNT);
        case ArgTypeCode::ByUnicodeOnNT: return form(call.Unicode && Platform.IsWinNT);
        default: break;
    }
    // A number that the host's callback takes keeps the ANSI text that an interface-4 entry gets with it.
    if (IsHostToken(call.Function)) return kAnsiText;
    return 0;
}

bool Invocation::WithRecords(Call& call) {
    int32_t code;
    {
        ExtArgRecord records[kMaxArguments]{}, scratch{};
        const ScopeExit release([&] {
            for (ExtArgRecord& record : records) ClearRecordVariant(context_, record);
        });
        for (size_t index = 0; index < call.Arguments.size(); ++index) {
            ExtArgRecord record =
                LendValue(context_, call.Arguments[index], TextFormFor(call, index, target_.Interface));
            if ((record.Flags & kComValue) && !GiveOwnVariant(context_, record))
                return context_.FailIfClear(Error::NotConvertibleToVariant);
            records[index] = record;
        }
        code = Enter<ZorEntry>(VevirAnswer, records, std::ssize(call.Arguments), &scratch);
    }
    return Conclude(code);
}

bool Invocation::WithFlatRecords(std::span<Value> arguments) {
    constexpr uint32_t kScalarForms = kInteger | kAnsiText | kFloat;
    ExtArgRecordV2 records[kMaxArguments]{}, scratch{};
    FlatArrays arrays(context_);
    call_.Arrays = &arrays;

    for (size_t index = 0; index < arguments.size(); ++index) {
        Value& argument = arguments[index];
        ExtArgRecordV2& record = records[index];
        if (!argument.Has(kScalarForms) && !SimplifyForOldExtender(context_, argument)) return false;
        if (argument.Has(kArray)) {
            if (!arrays.Flatten(argument.Array, record)) return false;
            continue;
        }
        record.Float = argument.Float;
        record.Integer = argument.Integer;
        record.Flags = argument.Flags & kScalarForms;
        record.Pointer = LendValue(context_, argument, kAnsiText).Pointer;
    }

    const int32_t code = Enter<ZorEntryV2>(ExtenderResultV2, records, std::ssize(arguments), &scratch);
    arrays.WriteBack();
    return Conclude(code);
}

MessageId ErrorOfCode(int32_t code) {
    switch (code) {
        case ZOR_FAIL_MINOR: return Error::ExtenderMinor;
        case ZOR_FAIL_MODERATE: return Error::ExtenderModerate;
        case ZOR_FAIL_SEVERE: return Error::ExtenderSevere;
        case ZOR_FAIL_CANCELLED: return Error::Cancelled;
        case ZOR_FAIL_STOPPED: return Error::Stopped;
        case ZOR_FAIL_ARRAY: return Error::ExtenderArrayFailed;
        default: return Error::ExtenderResultLost;
    }
}

/// Shows a function's own error, unless the script has arranged to handle it. True when it may go on.
bool ReportFailure(InterpreterContext& context, MessageId error, const std::string& text) {
    const bool silenced = context.Errors.Mode == ErrorMode::Off && error == Error::ExtenderMinor;
    if (silenced || context.Scope.OnError.Mode != ErrorHandler::None) return false;

    bool goOn = true;
    const std::string heading = LoadText(Label::ExtenderErrorCaption) + "  " + text;
    if (!context.Run.ExecuteActive) {
        goOn = ReportError(context, context.Run.CurrentLine, heading, SeverityOf(error));
    } else if (!ReportExecuteError(context, text)) {
        // The box's Cancel ends the run as a Cancel does, yet what ended it was this error.
        context.Errors.ReportedHeading = heading;
        return context.Fail(Error::Cancelled);
    }
    context.Errors.ErrorShownContinue = goOn;
    context.Fail(Error::FromExtender);
    return goOn;
}

bool Invocation::Conclude(int32_t code) {
    constexpr size_t kLongestSummary = 255, kLongestNumber = 9;
    if (code >= 0) return true;

    const std::string text = call_.ErrorText.empty() ? LoadText(Label::UndefinedExtenderError) : call_.ErrorText;
    const int32_t ownNumber = TextToInt<char>(text.substr(0, kLongestNumber));
    context_.Errors.CarriedError = ownNumber ? ownNumber : kUnknownCarriedError;
    context_.Errors.UserErrorText = Cut<char>(text, kLongestSummary);

    const MessageId error = ErrorOfCode(code);
    context_.Fail(error);
    return code >= ZOR_FAIL_SEVERE && ReportFailure(context_, error, std::string(Cut<char>(text, kMaxTextLength)));
}

}  // namespace

bool CallExtenderFunction(InterpreterContext& context, Token token, Value& result, const FiveTexts& texts) {
    const Target target = FindTarget(context, token);
    return target.Entry ? Invocation(context, target, result).WithTexts(texts) : token < Token::FirstExtender;
}

void CallExtenderFunction(Call& call) {
    InterpreterContext& context = call.Context;
    const Target target = FindTarget(context, call.Function);
    if (!target.Entry) return;
    for (Value& argument : call.Arguments) {
        if (target.Interface < V5 && argument.Has(kWideText) && !RequireText<char>(context, argument)) return;
    }

    Invocation invocation(context, target, call.Result);
    if (target.Interface == V1) {
        FiveTexts texts{};
        for (size_t index = 0; index < std::min(texts.size(), call.Arguments.size()); ++index) {
            texts[index] = call.Arguments[index].AsText<char>().c_str();
        }
        invocation.WithTexts(texts);
    } else if (target.Interface < V4) {
        invocation.WithFlatRecords(call.Arguments);
    } else {
        invocation.WithRecords(call);
    }
}

}  // namespace zor
