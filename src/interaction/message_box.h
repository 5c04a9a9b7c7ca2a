// Message boxes. MessageBoxOrLog, for the engine's own, is declared in engine/services.h.
#pragma once

#include "engine/services.h"

namespace zor {

/// Keeps the additional error information that stands as an error is reported, in a box or in the log: the
/// host reads it after the run, when the engine has let it go. Each run starts without.
void KeepReportedDetails(InterpreterContext& context);
void ForgetReportedDetails(InterpreterContext& context);
const std::string& ReportedDetails(InterpreterContext& context);

/// A box whose text comes from the script, cut to 20,000 characters. Log mode does not apply.
template <typename Char>
int MessageBoxTruncated(HWND owner, Text<Char> text, Text<Char> caption, UINT style);

}  // namespace zor
