// The trace: a readable record of a run, in a file or on the debugger output.
#pragma once

#include "diagnostics/line_report.h"

namespace zor {

/// The path that stands for the debugger output.
constexpr std::string_view kDebuggerOutput = "*DEBUGDATA*";

enum TraceOption : uint32_t {
    kNoElapsedTimes = 1,
    kReservedOption = 2,  // a script can set it; nothing depends on it
    kDumpKeywordLookups = 4,
};

void SetTraceOption(InterpreterContext& context, uint32_t options, bool on);
bool HasTraceOption(InterpreterContext& context, TraceOption option);

/// The keyword-lookup dump and its sibling among the debug switches share one call point in the tokenizer.
void UpdateLookupObservation(InterpreterContext& context);
bool ShowsLookupRanges(const InterpreterContext& context);

/// The full trace is on, and has somewhere to go.
bool IsTracing(const InterpreterContext& context);

/// Appends to the trace whatever its mode. Each call opens and closes the file, so that the trace
/// survives a crash; a failure is ignored.
void WriteTrace(const InterpreterContext& context, const std::string& text);

enum class TraceRecord {
    Line,       // of the line that ran last
    NormalEnd,  // the same, and the end of the job or function
    FailedEnd,
    FailingLine,  // opens the trace of errors only
    Call,
    ErrorModeChange,
};

/// The first record of an interpreter, of any kind, writes the header instead.
void WriteTraceRecord(InterpreterContext& context, TraceRecord kind, const LineReport& line,
                      bool structureLeftOpen = false);

void WriteTraceHeader(InterpreterContext& context);

}  // namespace zor
