// Explaining and reporting errors. Routing them to handlers is in engine/error_routing.h.
#pragma once

#include "engine/context.h"

namespace zor {

/// Adds a text to what the error dialog shows under "More Error Info".
void AppendExtraErrorInfo(InterpreterContext& context, std::string_view text);
void AppendExtraErrorInfo(InterpreterContext& context, std::wstring_view text);

/// Stores an error, with a hint as its additional information.
Failure FailWithHint(InterpreterContext& context, MessageId error, MessageId hint);

/// Notes a failed system call in the settings file and, if `explain`, in the additional information.
void RecordApiError(InterpreterContext& context, DWORD code, std::string_view function, bool explain = true);

/// What the error box shows above the line: "3062:  Attempt to divide by zero".
std::string ErrorHeading(MessageId error);

/// Reports an error, with `lineText` where the failing line is shown. True when the script may go on.
bool ShowErrorDialog(InterpreterContext& context, std::string_view lineText, MessageId error, Severity severity);

/// Reports an extender's error or the script's own under a ready-made heading. True when the script
/// may go on. The error number is left alone.
bool ReportError(InterpreterContext& context, std::string_view lineText, std::string_view heading, Severity severity);

/// Reports an error inside an Execute statement as ExecuteErrorMode says. False when the user cancels.
bool ReportExecuteError(InterpreterContext& context, std::string_view message);

/// The number that CarriedError holds when nothing more exact is known.
constexpr int32_t kUnknownCarriedError = 999;

/// Raises the script's own error: severity -1 to -3, number 7000 to 7999.
void RaiseUserError(InterpreterContext& context, int32_t severity, int32_t number, Text<char> message);

}  // namespace zor
