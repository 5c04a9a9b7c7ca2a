#include "engine/error_routing.h"

#include "engine/array.h"
#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/statements.h"
#include "engine/texts.h"
#include "engine/variables.h"

namespace zor {
namespace {

constexpr std::string_view kErrorArray = "qrerrorarray";

enum ErrorElement {
    kNumber,
    kLineText,
    kOffset,
    kAssignment,
    kFile,
    kMessage,
    kAdditionalInfo,
    kFunctionName,
    kLineNumber,
    kLineInFunction,
    kRecordKind,
    kReplacementValue,
    kElementCount,
};

constexpr std::pair<std::string_view, ErrorElement> kErrorVariables[] = {
    {"qrerrorhandlerline", kLineText},         {"qrerrorhandleroffset", kOffset},
    {"qrerrorhandlerassignment", kAssignment}, {"qrerrorhandlerfile", kFile},
    {"qrerrortextstring", kMessage},           {"qrerroradditionalinfo", kAdditionalInfo},
    {"qrerrorinsegment", kFunctionName},       {"qrerrorhandlerlinenumber", kLineNumber},
};

void DescribeError(InterpreterContext& context, MessageId error, std::span<ArrayElement> elements) {
    const auto setText = [&](ErrorElement index, std::string_view text) {
        SetStringValue(context, elements[index], text);
    };
    const ErrorState& errors = context.Errors;
    const RunState& run = context.Run;
    const bool cancelled = error == Error::Cancelled;
    const bool hasOwnText = IsExtenderError(error) || IsUserError(error);
    for (ArrayElement& element : elements) InitValue(element);

    elements[kNumber].Integer = hasOwnText ? errors.CarriedError : Number(error);
    setText(kMessage, cancelled ? "Cancel" : hasOwnText ? errors.UserErrorText : LoadText(error));
    setText(kAdditionalInfo, cancelled ? "User pressed Cancel" : errors.ExtraErrorInfo);

    const SourceLocation location = OffsetToFileLine(context, run.LastLine);
    setText(kLineText, run.CurrentLine);
    setText(kFile, location.File);
    elements[kOffset].Integer = run.LastLine.Offset;
    elements[kLineNumber].Integer = location.Line;
    elements[kLineInFunction].Integer = location.LineInFunction;
    elements[kRecordKind].Integer = location.RecordKind;

    const VariableRef assigned = run.PendingAssignment;
    setText(kAssignment, assigned.Table == context.Variables->Id ? (*context.Variables)[assigned.Index].Name : "");
    const UdfRecord* function = RunningUdf(context);
    setText(kFunctionName, function ? function->Name() : "");
}

/// Describes the pending error in qrerrorarray and, if asked to, in the separate variables.
void FillErrorArray(InterpreterContext& context, bool withVariables) {
    const Restore error(context.ErrorNumber, Error::None);
    Value value(context);
    const MyArray* array = CreateArray(context, value, {kElementCount});
    if (!array) return;
    DescribeError(context, error.saved(), array->Elements());

    DefineVariable(context, kErrorArray, value);
    if (!withVariables) return;
    for (const auto& [name, index] : kErrorVariables) DefineVariable(context, name, array->Data[index]);
}

/// The handler for the pending error or Cancel; null for any other control code.
ErrorHandler* HandlerFor(InterpreterContext& context) {
    if (context.ErrorNumber == Error::Cancelled) return &context.Scope.OnCancel;
    if (IsControlCode(context.ErrorNumber)) return nullptr;
    context.Errors.HandledError = context.ErrorNumber;
    return &context.Scope.OnError;
}

/// True when the handler function took the error. Otherwise the error is back, unless the handler ran Exit.
bool CallHandlerUdf(InterpreterContext& context, ErrorHandler& handler) {
    enum Answer { kStayArmed = 1, kNotTaken = 2 };
    FillErrorArray(context, false);
    const auto index = FindUdfByName(context, handler.Name, 1);
    if (!index) return false;

    const MessageId error = std::exchange(context.ErrorNumber, Error::None);
    Value argument(context), result(context);
    const VariableRecord* array = FindVariable(context, kErrorArray);
    if (array && array->Flags == kArray) argument.SetCopy(*array);
    {
        const Restore lastError(context.Errors.LastErrorNumber);
        // What fails in the handler has details of its own; the error's stay for the box, if it declines.
        const Restore details(context.Errors.ExtraErrorInfo, {});
        InvokeUdf(context, *index, result, {&argument, 1}, CallSite::ErrorHandler);
    }

    const int32_t answer = !context.Failed() && ValueToInteger(context, result) ? result.Integer : 0;
    if (!(answer & kStayArmed)) handler.Mode = ErrorHandler::None;
    if (!context.Failed() && !(answer & kNotTaken)) return true;
    if (context.ErrorNumber != Error::Exit) context.Fail(error);
    return false;
}

/// True when the script goes on at the handler's label.
bool JumpToHandler(InterpreterContext& context, RunningLine& line, ErrorHandler& handler) {
    const MessageId error = context.ErrorNumber;
    const bool cancelled = error == Error::Cancelled;
    const std::string_view label = cancelled ? "CANCEL" : "QRERRORHANDLER";
    const bool returns = handler.Mode == ErrorHandler::Gosub;

    FillErrorArray(context, true);
    if (handler.Mode != ErrorHandler::StandingGoto) handler.Mode = ErrorHandler::None;
    context.ClearError();
    if (!returns && JumpToLabel(context, line, label)) {
        line.FailedLoop = nullptr;
        return true;
    }
    if (returns && GosubToLabel(context, line, label, cancelled ? GosubKind::CancelHandler : GosubKind::ErrorHandler))
        return true;

    if (context.ErrorNumber != Error::NestingTooComplex) return context.Fail(error);
    return context.Fail(cancelled ? Error::CancelHandlerNesting : Error::ErrorHandlerNesting);
}

bool ScriptGoesOn(InterpreterContext& context, RunningLine& line) {
    ErrorState& errors = context.Errors;
    const bool declined = std::exchange(errors.HandlerDeclined, false);
    if (std::exchange(errors.ErrorShownContinue, false)) return true;
    if (context.ErrorNumber == Error::TakenByHandler) {
        errors.LastErrorNumber = static_cast<MessageId>(std::exchange(errors.CarriedError, 0));
        context.ClearError();
        return true;
    }

    ErrorHandler* handler = HandlerFor(context);
    if (!handler) return false;
    const bool consult = handler->Mode != ErrorHandler::None && !declined;
    if (consult && (handler->Mode == ErrorHandler::Function ? CallHandlerUdf(context, *handler)
                                                            : JumpToHandler(context, line, *handler))) {
        return true;
    }
    if (IsControlCode(context.ErrorNumber)) return false;

    const Severity severity = SeverityOf(context.ErrorNumber);
    const bool described = consult || declined;
    if (errors.Mode == ErrorMode::Off && severity == Severity::Minor && !described) FillErrorArray(context, true);
    return ShowErrorDialog(context, context.Run.CurrentLine, context.ErrorNumber, severity);
}

}  // namespace

RunResult RouteError(InterpreterContext& context, RunningLine& line) {
    return ScriptGoesOn(context, line) ? GoOnAfterError(context, line) : RunResult::Stop;
}

RunResult GoOnAfterError(InterpreterContext& context, RunningLine& line) {
    context.Errors.ExtraErrorInfo.clear();
    context.Errors.ReportedHeading.clear();  // whatever was reported did not end the run
    if (line.FailedLoop) line.FailedLoop->SkipBits = kSkipBranch;
    return RunResult::GoOn;
}

bool AskHandlerForValue(InterpreterContext& context, Value& value) {
    const MessageId error = context.ErrorNumber;
    const ErrorHandler& armed = error == Error::Cancelled ? context.Scope.OnCancel : context.Scope.OnError;
    ErrorHandler* handler = armed.Mode == ErrorHandler::Function ? HandlerFor(context) : nullptr;
    if (!handler) return false;
    if (!CallHandlerUdf(context, *handler)) {
        context.Errors.HandlerDeclined = true;
        return false;
    }

    value.SetInteger(0);
    const VariableRecord* array = FindVariable(context, kErrorArray);
    if (array && array->Has(kArray) && array->Array->ElementCount > kReplacementValue) {
        const ArrayElement& element = array->Array->Data[kReplacementValue];
        const bool emptyText = element.Flags == kAnsiText && TextOf<char>(context, element).empty();
        if (element.Has(kAnyValue) && !emptyText && !value.SetCopy(element)) return false;
    }
    context.Errors.CarriedError = Number(error);
    context.Fail(Error::TakenByHandler);
    return true;
}

}  // namespace zor
