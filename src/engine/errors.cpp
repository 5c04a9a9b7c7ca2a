#include "engine/errors.h"

#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/texts.h"

namespace zor {

void AppendExtraErrorInfo(InterpreterContext& context, std::string_view text) {
    constexpr size_t kCapacity = 1023;
    std::string& info = context.Errors.ExtraErrorInfo;
    if (!info.empty()) info += "\n\n----------------------------------------\n\xA0\n";
    info += Cut(text, kCapacity);
    info.resize(Cut<char>(info, kCapacity).size());
}

void AppendExtraErrorInfo(InterpreterContext& context, std::wstring_view text) {
    AppendExtraErrorInfo(context, ToAnsi(text));
}

Failure FailWithHint(InterpreterContext& context, MessageId error, MessageId hint) {
    AppendExtraErrorInfo(context, LoadText(hint));
    return context.Fail(error);
}

void RecordApiError(InterpreterContext& context, DWORD code, std::string_view function, bool explain) {
    const std::string number = IntToText(static_cast<int32_t>(code));
    const std::string name(function);
    WriteIniSetting("QRCORE32", "LastError", number + " (" + name + ")");
    if (explain) AppendExtraErrorInfo(context, name + " error:\n\n    " + number);
}

bool ReportError(InterpreterContext& context, std::string_view lineText, std::string_view heading, Severity severity) {
    ErrorState& errors = context.Errors;
    errors.ErrorLineText = std::string(Cut(lineText, kMaxTextLength));
    errors.ErrorMessageText = std::string(Cut(heading, kMaxTextLength));
    const bool mayContinue = errors.Mode != ErrorMode::Cancel && severity != Severity::Fatal;
    bool goOn = false;
    if (!context.Settings.LogMode) {
        goOn = RunErrorDialog(context, mayContinue) && mayContinue;
    } else {
        const UINT style = mayContinue ? MB_OKCANCEL | MB_ICONEXCLAMATION : MB_OK | MB_ICONHAND;
        MessageBoxOrLog(context, context.Host.HostWindow, errors.ErrorLineText, errors.ErrorMessageText,
                        style | MB_SETFOREGROUND);
    }
    if (!goOn) errors.ReportedHeading = errors.ErrorMessageText;
    return goOn;
}

std::string ErrorHeading(MessageId error) {
    return IntToText(Number(error)) + ":  " + LoadText(error);
}

bool ShowErrorDialog(InterpreterContext& context, std::string_view lineText, MessageId error, Severity severity) {
    context.Errors.HandledError = error;
    if (context.Errors.Mode == ErrorMode::Off && severity == Severity::Minor) return true;

    // Script code can run while the dialog is up, and would clear the number.
    const MessageId pending = context.ErrorNumber;
    const bool goOn = ReportError(context, lineText, ErrorHeading(error), severity);
    context.ErrorNumber = goOn ? Error::None : pending;
    return goOn;
}

bool ReportExecuteError(InterpreterContext& context, std::string_view message) {
    enum { kAsk, kTell, kIgnore };
    const int32_t mode = context.Settings.ExecuteErrorMode;
    if (mode == kIgnore) return true;

    PlayErrorSound(context);
    const UINT style = (mode == kAsk ? MB_OKCANCEL : MB_OK) | MB_ICONEXCLAMATION | MB_SETFOREGROUND;
    const std::string caption = "EXECUTE::" + std::string(message);
    return MessageBoxOrLog(context, context.Host.HostWindow, context.Run.CurrentLine, caption, style) != IDCANCEL;
}

void RaiseUserError(InterpreterContext& context, int32_t severity, int32_t number, Text<char> message) {
    constexpr MessageId kErrorOfSeverity[] = {Error::UserMinor, Error::UserModerate, Error::UserSevere};
    constexpr int32_t kFirstUserError = 7000, kLastUserError = 7999;
    constexpr size_t kLongestMessage = 255;
    if (severity > -1 || severity < -3) return void(context.Fail(Error::BadErrorSeverity));
    if (number < kFirstUserError || number > kLastUserError) return void(context.Fail(Error::BadUserErrorNumber));

    const MessageId error = kErrorOfSeverity[-severity - 1];
    ErrorState& errors = context.Errors;
    errors.CarriedError = number;
    errors.UserErrorText = Cut(message, kLongestMessage);
    context.Fail(error);
    if (errors.Mode == ErrorMode::Off && error == Error::UserMinor) return;
    if (context.Scope.OnError.Mode != ErrorHandler::None) return;

    const std::string heading = LoadText(Label::UserErrorCaption) + "  " + IntToText(number) + ": " + message.str();
    errors.ErrorShownContinue = ReportError(context, "", heading, SeverityOf(error));
    context.Fail(Error::FromErrorEvent);
}

}  // namespace zor
