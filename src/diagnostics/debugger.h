// The interactive debugger: a modal dialog before every line. Each function does nothing while it is off.
#pragma once

#include "diagnostics/line_report.h"

namespace zor {

/// False when the user cancels the script. The report of the line now beginning is begun when it stops there.
bool DebugLineStart(InterpreterContext& context);
void DebugCall(InterpreterContext& context, const LineReport& call);
/// Shows `last` as the line executed last, and the end of the job as the next.
void DebugEndOfJob(InterpreterContext& context, const LineReport& last);

}  // namespace zor
