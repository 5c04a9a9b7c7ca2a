// The engine's call points, and what the trace and the debugger do at each.
#include "diagnostics/debugger.h"
#include "diagnostics/dumps.h"
#include "diagnostics/trace.h"
#include "engine/services.h"

namespace zor {
namespace {

bool IsInMainScript(const InterpreterContext& context) {
    return context.Run.CurrentUdf == kNoUdf;
}

/// `fromStart` when the report was begun as this line began; otherwise the line began while the trace was off
/// or in a skipped part, and what was traced before it has a record of its own.
void TraceLastLine(InterpreterContext& context, const Value& value, bool failed, bool fromStart) {
    const MessageId error = context.ErrorNumber;
    const bool dump = failed && error != Error::FromFunction;

    if (IsTracing(context)) {
        LineReport& traced = ReportsOf(context).Traced;
        LineReport line = traced;
        if (!fromStart && failed) {
            WriteTraceRecord(context, TraceRecord::Line, traced);
            line = LineReport::Ending(context, value);
        }
        line.Terminal = fromStart || failed;
        const bool normal = error == Error::None || error == Error::Exit;
        WriteTraceRecord(context, normal ? TraceRecord::NormalEnd : TraceRecord::FailedEnd, line);
        if (!dump) return;
        DumpStructureStack(context);
        DumpSettingsIni(context);
        if (error == Error::UninitializedVariable) DumpFunctionTable(context);
    } else if (failed && context.Scope.Trace == TraceMode::ErrorsOnly && !context.Scope.TracePath.empty()) {
        LineReport line = LineReport::Ending(context, value);
        line.Terminal = true;
        WriteTraceRecord(context, TraceRecord::FailingLine, line);
        WriteTraceRecord(context, TraceRecord::FailedEnd, line);
        if (dump) DumpVariableTable(context);
    }
}

/// The debugger shows the line that ended the script with an error even when it did not stop before it.
void DebugLastLine(InterpreterContext& context, const Value& value, bool failed, bool fromStart) {
    LineReport line = fromStart || !failed ? ReportsOf(context).Stepped : LineReport::Ending(context, value);
    line.Terminal = fromStart || failed;
    DebugEndOfJob(context, line);
}

void ObserveLastLine(InterpreterContext& context, const Value& value, bool traced, bool stepped) {
    const bool failed = context.Failed() && (!IsControlCode(context.ErrorNumber) || IsCarrierCode(context.ErrorNumber));
    TraceLastLine(context, value, failed, traced);
    if ((failed || !context.Failed()) && IsInMainScript(context)) DebugLastLine(context, value, failed, stepped);
}

}  // namespace

bool ObserveLineStart(InterpreterContext& context) {
    if (IsTracing(context) && context.Run.Structures.SkipBits() == 0) {
        LineReport& traced = ReportsOf(context).Traced;
        WriteTraceRecord(context, TraceRecord::Line, traced);
        traced = LineReport::Beginning(context);
    }
    return DebugLineStart(context);
}

void ObserveLineResult(InterpreterContext& context, const Value& value, bool ended) {
    // Each report takes the rest of its facts from the line whose text it took, whatever is on now; a line
    // that began while both were off is not the one they describe.
    LineReports* reports = context.Scope.LastLines.get();
    const bool traced = reports && reports->Traced.Finish(context, value);
    const bool stepped = reports && reports->Stepped.Finish(context, value);
    if (ended && IsObserved(context)) ObserveLastLine(context, value, traced, stepped);
}

void ObserveEndOfText(InterpreterContext& context, bool structureLeftOpen) {
    if (IsTracing(context))
        WriteTraceRecord(context, TraceRecord::NormalEnd, ReportsOf(context).Traced, structureLeftOpen);
    if (IsInMainScript(context)) DebugEndOfJob(context, ReportsOf(context).Stepped);
}

namespace {

void TellOfCall(InterpreterContext& context, const LineReport& call) {
    if (IsTracing(context)) WriteTraceRecord(context, TraceRecord::Call, call);
    DebugCall(context, call);
}

}  // namespace

void ObserveCall(InterpreterContext& context, StatementClass kind) {
    TellOfCall(context, CallReport(context, kind));
}

void ObserveReturn(InterpreterContext& context, StatementClass kind, int32_t carried) {
    TellOfCall(context, ReturnReport(context, kind, carried));
}

void ObserveErrorModeChange(InterpreterContext& context) {
    if (IsTracing(context)) WriteTraceRecord(context, TraceRecord::ErrorModeChange, {});
}

void ObserveKeywordLookup(InterpreterContext& context) {
    if (IsTracing(context) && HasTraceOption(context, kDumpKeywordLookups)) DumpKeywordLookup(context);
    if (!ShowsLookupRanges(context)) return;

    // The range of built-in keywords that begin with this character.
    const char* text = context.Tokens.ParsePointer;
    const auto keywords = BuiltinKeywords();
    const auto firstFrom = [&](int letter) {
        return IntToText(
            std::ranges::find_if(keywords, [=](const KeywordRecord& keyword) { return keyword.Name[0] >= letter; }) -
            keywords.begin());
    };
    const int letter = static_cast<uint8_t>(ToLower(*text));
    MessageBoxOrLog(context, GetFocus(), firstFrom(letter), "X'n'Y are:", MB_SETFOREGROUND);
    MessageBoxOrLog(context, GetFocus(), firstFrom(letter + 1), text, MB_SETFOREGROUND);
}

}  // namespace zor
