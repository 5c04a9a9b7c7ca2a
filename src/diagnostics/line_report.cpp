#include "diagnostics/line_report.h"

#include "diagnostics/messages.h"
#include "engine/services.h"
#include "engine/texts.h"

namespace zor {
namespace {

constexpr size_t kLongestStatementText = 1280;

std::string DescribeValueType(const ValueFields& value) {
    if (value.Flags == 0) return "UNDEFINED";
    if (value.Flags == kDeclared) return "UNINITIALIZED";

    std::string text;
    const auto add = [&](bool applies, std::string_view part) {
        if (applies) text.append(text.empty() ? "" : "/").append(part);
    };
    add(value.Has(kInteger) && !value.Has(kFileHandle | kBinaryHandle), "INT");
    add(value.Has(kAnsiText), "STRING");
    add(value.Has(kInteger) && value.Has(kFileHandle), "FILE");
    add(value.Has(kFloat), "FLOAT");
    add(value.Has(kInteger) && value.Has(kBinaryHandle), "BINBUF");
    add(value.Has(kArray), "ARRAY");
    if (value.Has(kComValue)) add(true, value.Has(kComObject) ? "COMOBJ" : "VARIANT_" + VariantTypeText(value));
    add(value.Has(kWideText), "UNICODE");
    add(value.Has(kTemporary), "COMTEMP");
    return text.empty() ? "UNKNOWN" : text;
}

std::string GosubText(GosubKind kind) {
    const std::string text = LoadText(Label::StepGosub);
    if (kind == GosubKind::Statement) return text;
    return text + ' ' + LoadText(kind == GosubKind::CancelHandler ? Label::StepCancelHandler : Label::StepErrorHandler);
}

std::string WholeStatementText(const LineReport& line, bool withType) {
    const bool entered = line.Statement.Outcome;
    const auto either = [&](MessageId whenEntered, MessageId otherwise) {
        return LoadText(entered ? whenEntered : otherwise);
    };
    const std::string arrowAndValue = (withType ? ' ' + line.TypeText + " => " : "=> ") + line.ValueText;

    using enum StatementClass;
    switch (line.Statement.Class) {
        case Expression: return LoadText(Label::StepValue) + arrowAndValue;
        case SingleLineBranch:
            return entered ? LoadText(Label::StepTrue) + ' ' + line.ValueText : LoadText(Label::StepFalse);
        case Skipped: return LoadText(Label::StepSkipped);
        case While: return either(Label::StepWhileTrue, Label::StepWhileFalse);
        case End: return LoadText(Label::StepEnd);
        case Switch: return LoadText(Label::StepSwitch) + line.ValueText;
        case Break: return either(Label::StepBreak, Label::StepBreakIgnored);
        case Continue: return either(Label::StepContinue, Label::StepContinueIgnored);
        case Loop: return either(Label::StepForTrue, Label::StepForFalse) + line.ValueText;
        case GosubOrReturn:
            return entered ? GosubText(line.Statement.GosubHandlerKind) : LoadText(Label::StepReturn) + arrowAndValue;
        case Then: return either(Label::StepIfTrue, Label::StepIfFalse);
        case Else: return either(Label::StepElseTrue, Label::StepElseFalse);
        case Case: return either(Label::StepCaseTrue, Label::StepCaseFalse) + line.ValueText;
        case UdfCall: return either(Label::StepCallingUdf, Label::StepReturningFromUdf);
        case Call: return either(Label::StepCallingScript, Label::StepReturningFromScript);
    }
    return {};
}

}  // namespace

LineReport LineReport::Beginning(const InterpreterContext& context) {
    LineReport line;
    line.Text = context.Run.CurrentLine;
    line.Running = true;
    return line;
}

LineReport LineReport::Untitled() {
    LineReport line;
    line.Running = true;
    return line;
}

LineReport LineReport::Ending(InterpreterContext& context, const Value& value) {
    LineReport line;
    line.Text = context.Run.CurrentLine;
    line.Capture(context, value);
    return line;
}

void LineReport::Capture(InterpreterContext& context, const Value& value) {
    const Restore error(context.ErrorNumber, Error::None);
    Statement = context.Statement;
    ErrorNumber = context.Errors.LastErrorNumber;
    CarriedError = context.Errors.CarriedError;
    UserErrorText = context.Errors.UserErrorText;
    TypeText = DescribeValueType(value);
    ValueText =
        value.Has(kArray) ? "<array>" : Cut<char>(zor::ValueText(context, value).value_or(""), kLongestStatementText);
    if (value.Has(kAnyText)) ValueText = '"' + ValueText + '"';
}

bool LineReport::Finish(InterpreterContext& context, const Value& value) {
    if (!std::exchange(Running, false)) return false;
    Capture(context, value);
    return true;
}

LineReport CallReport(const InterpreterContext& context, StatementClass kind) {
    LineReport call;
    call.Text = context.Run.CurrentLine;
    call.Statement.Class = kind;
    call.Statement.Outcome = true;
    return call;
}

LineReport ReturnReport(const InterpreterContext& context, StatementClass kind, int32_t carried) {
    LineReport call = CallReport(context, kind);
    call.Statement.Outcome = false;
    call.ErrorNumber = context.Errors.LastErrorNumber;
    call.CarriedError = carried;
    call.UserErrorText = context.Errors.UserErrorText;
    return call;
}

LineReports& ReportsOf(InterpreterContext& context) {
    auto& reports = context.Scope.LastLines;
    return *(reports ? reports : reports = std::make_shared<LineReports>());
}

std::string StatementText(const LineReport& line, bool withType) {
    return std::string(Cut<char>(WholeStatementText(line, withType), kLongestStatementText));
}

std::optional<ErrorDescription> DescribeError(const LineReport& line) {
    if (line.ErrorNumber == Error::None || (line.Terminal && line.ErrorNumber == Error::Exit)) return std::nullopt;
    const MessageId error =
        line.ErrorNumber == Error::FromCall ? static_cast<MessageId>(line.CarriedError) : line.ErrorNumber;
    const auto describe = [&](MessageId terminal, MessageId suppressed, int32_t number, const std::string& message) {
        return ErrorDescription{LoadText(line.Terminal ? terminal : suppressed) + IntToText(number),
                                std::string(Cut<char>(message, kLongestStatementText)), error == Error::FromFunction};
    };

    if (IsExtenderError(error))
        return describe(Label::TerminalExtenderError, Label::SuppressedExtenderError, line.CarriedError,
                        line.UserErrorText);
    if (IsUserError(error))
        return describe(Label::TerminalUserError, Label::SuppressedUserError, line.CarriedError, line.UserErrorText);
    if (error == Error::FromFunction)
        return describe(Label::TerminalUdfError, Label::SuppressedUdfError, line.CarriedError, "");
    return describe(Label::TerminalError, Label::SuppressedError, Number(error), LoadText(error));
}

std::string EndOfJobText() {
    return ";;;" + LoadText(Label::EndOfJob) + ";;;";
}

}  // namespace zor
