// The DebugTrace built-in.
#include "base/paths.h"
#include "base/system_limits.h"
#include "diagnostics/dumps.h"
#include "diagnostics/messages.h"
#include "diagnostics/trace.h"
#include "engine/builtin.h"

namespace zor {
namespace {

enum class Request : int32_t {
    Query = -1,
    Stop = 0,
    Start = 1,
    ErrorsOnly = 2,
    Note = 3,
    Banner = 4,
    StartAfresh = 10,
    FollowCaller = 22,
    SetFile = 100,
    SetFreshFile = 101,
    SetReservedOption = 102,
    SetLookupDumps = 103,
    SetNoTimes = 104,
    Reset = 200,
    ForcedNote = 203,
    ForcedBanner = 204,
    DumpFunctions = 205,
    DumpVariables = 206,
    DumpStructures = 207,
    Header = 208,
    DumpReport = 277,
};

/// A name that the system would not open is refused, and the trace keeps its file.
void SetPath(InterpreterContext& context, Text<char> name) {
    if (!FitsLimit(name, kMaxPath)) return void(context.Fail(Error::TraceFileNotSpecified));
    context.Scope.TracePath = name.empty() || name == kDebuggerOutput ? name.str() : ExpandFullPath(name);
}

void DeleteTraceFile(const InterpreterContext& context) {
    if (!context.Failed() && context.Scope.TracePath != kDebuggerOutput) DeleteFileA(context.Scope.TracePath.c_str());
}

void StartTrace(InterpreterContext& context, Text<char> name) {
    context.Scope.Trace = TraceMode::Full;
    if (!name.empty()) SetPath(context, name);
    if (context.Scope.TracePath.empty()) context.Fail(Error::TraceFileNotSpecified);
}

void RequirePath(InterpreterContext& context, Text<char> name) {
    if (name.empty()) return void(context.Fail(Error::TraceFileNotSpecified));
    SetPath(context, name);
}

void WriteTraceBanner(const InterpreterContext& context, Text<char> text, bool framed) {
    const std::string frame(framed ? 80 : 0, '$');
    WriteTrace(context, "\r\n" + frame + text.str() + frame + "\r\n");
}

void Perform(InterpreterContext& context, Request request, Text<char> text, Text<char> second) {
    ScopeState& scope = context.Scope;
    using enum Request;
    switch (request) {
        case Query: return;
        case Stop: scope.Trace = TraceMode::Off; return;
        case Start: return StartTrace(context, text);
        case StartAfresh: StartTrace(context, text); return DeleteTraceFile(context);
        case ErrorsOnly: scope.Trace = TraceMode::ErrorsOnly; return SetPath(context, text);
        case FollowCaller:
            if (scope.Trace == TraceMode::Off) scope.Trace = scope.SavedTraceMode;
            return;
        case SetFile: return RequirePath(context, text);
        case SetFreshFile: RequirePath(context, text); return DeleteTraceFile(context);
        case SetReservedOption: return SetTraceOption(context, kReservedOption, TextToInt(text));
        case SetLookupDumps: return SetTraceOption(context, kDumpKeywordLookups, TextToInt(text));
        case SetNoTimes: return SetTraceOption(context, kNoElapsedTimes, TextToInt(text));
        case Reset:
            scope.Trace = TraceMode::Off;
            SetTraceOption(context, UINT32_MAX, false);
            return SetPath(context, text);
        case Note:
        case Banner:
            if (IsTracing(context)) WriteTraceBanner(context, text, request == Banner);
            return;
        case ForcedNote:
        case ForcedBanner: return WriteTraceBanner(context, text, request == ForcedBanner);
        case DumpFunctions: return DumpFunctionTable(context);
        case DumpVariables: return DumpVariableTable(context);
        case DumpStructures: return DumpStructureStack(context);
        case Header: return WriteTraceHeader(context);
        case DumpReport: return DumpInternalInfo(context, text, TextToInt(second));
    }
    context.Fail(Error::BadRequestNumber);
}

bool DoDebugTrace(InterpreterContext& context, Request request, std::optional<Text<char>> text,
                  std::optional<Text<char>> second) {
    const bool wasOn = context.Scope.Trace != TraceMode::Off;
    Perform(context, request, text.value_or(""), second.value_or(""));
    return wasOn;
}

}  // namespace

BUILTIN(DebugTrace, Quiet(Bind<DoDebugTrace>));

}  // namespace zor
