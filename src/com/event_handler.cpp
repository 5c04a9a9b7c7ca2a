#include "com/event_handler.h"

#include <cstring>

#include "com/event_object.h"
#include "com/to_variant.h"
#include "engine/line_loop.h"
#include "engine/variables.h"

namespace zor {
namespace {

/// Stores a value through a reference, after releasing what was there.
bool SetOutParameter(InterpreterContext& context, const VARIANT& value, const VARIANT& argument) {
    const VARTYPE type = WithoutByRef(argument.vt);
    Variant copy;
    if (const HRESULT result = copy.CopyReferent(value); FAILED(result))
        return FailWithHresult(context, result, "CEventHandler::SetOutParameter");
    if (type != VT_VARIANT && type != copy.vt) return context.Fail(Error::OleTypeMismatch);

    VARIANT old = ViewOf(type, argument.byref), fresh = copy.Release();
    std::memcpy(argument.byref, DataOf(fresh, type), VarTypeByteSize(type));
    VariantClear(&old);
    return true;
}

/// One event on its way through a function. The arguments belong to it, not to the handler, which may be
/// entered again.
class EventCall {
public:
    EventCall(InterpreterContext& context, const CEventHandler& handler, const DISPPARAMS& parameters)
        : context_(context), handler_(handler) {
        // Named arguments come first; the others follow from the last to the first.
        for (UINT index = 0; index < parameters.cArgs; ++index) {
            const bool named = index < parameters.cNamedArgs;
            const size_t number = named ? parameters.rgdispidNamedArgs[index] : index - parameters.cNamedArgs;
            arguments_.push_back({&parameters.rgvarg[named ? index : parameters.cArgs - 1 - number], number});
        }
    }

    bool RunScriptHandler(Variant& result) {
        const auto index = FindUdf(context_, handler_.FunctionName);
        if (!index) return false;

        // A subroutine shares the variables of the main script, not those of whatever it interrupts.
        const bool isSubroutine = context_.Functions[*index]->IsSubroutine;
        const auto frame = EnterVarFrame(context_, isSubroutine ? *FindTable(context_, 0) : *context_.Variables);
        Value answer(context_);
        InvokeUdf(context_, *index, answer, std::bind_front(&EventCall::BindEventArgsToUdf, this), CallSite::ComEvent);
        if (!Succeeded()) return false;

        if (!ScriptValueToVariant(context_, answer, WithoutByRef(handler_.Event.ReturnType), result)) return false;
        result.UnwrapOwnByRef();
        return true;
    }

    bool RunDialogHandler(Variant& result) {
        const auto event = MakeComObject<ComEventObject>(handler_.Dialog->Identifier, handler_.EventName);
        handler_.Dialog->CallProcedure(std::bind_front(&EventCall::RunDialogProcedure, this, event));
        result = event->TakeReturnValue();
        if (result.vt == VT_EMPTY) result = Variant(MissingArgument());
        return Succeeded();
    }

private:
    struct Argument {
        const VARIANT* Given;
        size_t ParameterNumber;
    };

    /// What is passed by value belongs to the object, which will free it.
    bool IsOutput(const Argument& argument) const {
        const VARIANT& given = *argument.Given;
        return (given.vt & VT_BYREF) && given.byref && VarTypeByteSize(WithoutByRef(given.vt)) != 0 &&
               handler_.Event.Parameter(argument.ParameterNumber).IsOutput();
    }

    RunResult BindEventArgsToUdf(const UdfRecord& function, Value& answer) {
        const size_t count = function.Parameters.size();
        for (size_t number = 0; number < count; ++number) {
            const auto argument = std::ranges::find(arguments_, number, &Argument::ParameterNumber);
            Value value(context_);
            if ((argument != arguments_.end() && !LoadArgument(*argument->Given, value)) ||
                !Define(function, number, value))
                return KeepOwnError(answer);
        }
        const RunResult outcome = RunScriptBuffer(context_, *function.Body, answer);
        if (outcome == RunResult::Stop) return outcome;

        context_.ClearError();
        for (const Argument& argument : arguments_) {
            if (argument.ParameterNumber >= count || !IsOutput(argument)) continue;
            VariableRecord* variable = FindVariable(context_, function.Parameters[argument.ParameterNumber].view());
            if (!variable || !variable->Has(kAnyValue)) continue;
            if (!ConvertToComValue(context_, *variable, WithoutByRef(argument.Given->vt)) ||
                !SetOutParameter(context_, variable->Variant, *argument.Given)) {
                return KeepOwnError(answer);
            }
        }
        return outcome;
    }

    RunResult RunDialogProcedure(const ComPtr<ComEventObject>& event, const UdfRecord& procedure, Value& answer) {
        const DialogEventTarget& target = *handler_.Dialog;
        Value values[] = {Value(context_, HandleToInt(target.Dialog)), Value(context_, kDialogComEvent),
                          Value(context_, target.ControlNumber), Value(context_), Value(context_)};
        constexpr size_t kEventObject = 3;
        if (procedure.Parameters.size() != std::size(values)) return RunResult::GoOn;

        SetObjectValue(context_, values[kEventObject], ComPtr<IDispatch>(event.get()));
        if (!DescribeArguments(*event.get())) return KeepOwnError(answer);
        for (size_t number = 0; number < std::size(values); ++number) {
            if (!Define(procedure, number, values[number])) return KeepOwnError(answer);
        }
        const RunResult outcome = RunScriptBuffer(context_, *procedure.Body, answer);
        if (outcome == RunResult::Stop) return outcome;

        for (size_t index = 0; index < arguments_.size(); ++index) {
            const Argument& argument = arguments_[index];
            if (IsOutput(argument) && !SetOutParameter(context_, event->ParameterValue(index), *argument.Given))
                return KeepOwnError(answer);
        }
        return outcome;
    }

    bool DescribeArguments(ComEventObject& event) {
        for (const Argument& argument : arguments_) {
            if (const HRESULT result = event.AddParameter(*argument.Given); FAILED(result))
                return FailWithHresult(context_, result, "CEventHandler::ProcessDialogCallbackEventHandler");
        }
        return true;
    }

    bool LoadArgument(const VARIANT& given, Value& value) {
        Variant copy;
        if (const HRESULT result = copy.Copy(given); FAILED(result))
            return FailWithHresult(context_, result, "VariantCopy");
        SetComValue(context_, value, std::move(copy));
        return true;
    }

    bool Define(const UdfRecord& function, size_t number, const Value& value) {
        return DefineVariable(context_, function.Parameters[number].view(), value);
    }

    /// An error that leaves a function counts as reported. This one has not been, and belongs to the line
    /// that the event interrupted, so it is put aside until the function has ended.
    RunResult KeepOwnError(Value& answer) {
        ownError_ = std::exchange(context_.ErrorNumber, Error::None);
        answer.SetInteger(0);
        return RunResult::GoOn;
    }

    bool Succeeded() {
        if (ownError_ != Error::None) context_.FailIfClear(ownError_);
        return !context_.Failed();
    }

    InterpreterContext& context_;
    const CEventHandler& handler_;
    std::vector<Argument> arguments_;
    MessageId ownError_ = Error::None;
};

}  // namespace

bool FireEventHandler(InterpreterContext& context, CEventHandler& handler, const DISPPARAMS& arguments,
                      Variant& result) {
    if (!context.Variables) return false;
    const Restore running(handler.RunningCalls, handler.RunningCalls + 1);
    const Restore lastError(context.Errors.LastErrorNumber);
    const MessageId pending = std::exchange(context.ErrorNumber, Error::None);
    // An event can come while an error is being reported, or after it ended the run. What the event's lines
    // note is their own, and the error's details come back unless the event fails in its place.
    std::string details = std::exchange(context.Errors.ExtraErrorInfo, {});

    EventCall call(context, handler, arguments);
    const bool succeeded = handler.Dialog ? call.RunDialogHandler(result) : call.RunScriptHandler(result);
    if (!context.Failed()) {
        context.ErrorNumber = pending;
        context.Errors.ExtraErrorInfo = std::move(details);
    }
    return succeeded;
}

}  // namespace zor
