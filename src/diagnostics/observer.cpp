// The engine's call points, and what the trace and the debugger do at each.
#include "diagnostics/debugger.h"
#include "diagnostics/dumps.h"
#include "diagnostics/trace.h"
#include "engine/services.h"

namespace zor {
namespace {

LineReport& TracedLine(InterpreterContext& context) {
    auto& line = context.Scope.TraceLastLine;
    return *(line ? line : line = std::make_shared<LineReport>());
}

bool IsInMainScript(const InterpreterContext& context) {
    return context.Run.CurrentUdf == kNoUdf;
}

void TraceLastLine(InterpreterContext& context, bool failed) {
    const MessageId error = context.ErrorNumber;
    const bool dump = failed && error != Error::FromFunction;
    LineReport line = TracedLine(context);
    line.Terminal = true;

    if (IsTracing(context)) {
        const bool normal = error == Error::None || error == Error::Exit;
        WriteTraceRecord(context, normal ? TraceRecord::NormalEnd : TraceRecord::FailedEnd, line);
        if (!dump) return;
        DumpStructureStack(context);
        DumpSettingsIni(context);
        if (error == Error::UninitializedVariable) DumpFunctionTable(context);
    } else if (failed && context.Scope.Trace == TraceMode::ErrorsOnly && !context.Scope.TracePath.empty()) {
        line.Text = context.Run.CurrentLine;
        WriteTraceRecord(context, TraceRecord::FailingLine, line);
        WriteTraceRecord(context, TraceRecord::FailedEnd, line);
        if (dump) DumpVariableTable(context);
    }
}

}  // namespace

bool ObserveLineStart(InterpreterContext& context) {
    if (IsTracing(context) && context.Run.Structures.SkipBits() == 0) {
        LineReport& line = TracedLine(context);
        WriteTraceRecord(context, TraceRecord::Line, line);
        line = {};
        line.Text = context.Run.CurrentLine;
    }
    return DebugLineStart(context);
}

void ObserveLineResult(InterpreterContext& context, const Value& value) {
    // A record is written later, perhaps after skipped lines, which must not replace what it says.
    const bool ran = context.Statement.FrameSkipBits == 0;
    if (IsTracing(context) ? ran || context.Failed() : context.Failed()) TracedLine(context).Capture(context, value);
    DebugLineResult(context, value);
}

void ObserveLastLine(InterpreterContext& context) {
    const bool failed = context.Failed() && (!IsControlCode(context.ErrorNumber) || IsCarrierCode(context.ErrorNumber));
    TraceLastLine(context, failed);
    if ((failed || !context.Failed()) && IsInMainScript(context)) DebugEndOfJob(context, true);
}

void ObserveEndOfText(InterpreterContext& context, bool structureLeftOpen) {
    if (IsTracing(context)) WriteTraceRecord(context, TraceRecord::NormalEnd, TracedLine(context), structureLeftOpen);
    if (IsInMainScript(context)) DebugEndOfJob(context, false);
}

void ObserveCall(InterpreterContext& context, StatementClass kind, bool entering) {
    if (IsTracing(context))
        WriteTraceRecord(context, TraceRecord::Call, TracedLine(context).AsCall(context, kind, entering));
    DebugCall(context, kind, entering);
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
