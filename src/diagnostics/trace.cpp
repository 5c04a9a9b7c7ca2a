#include "diagnostics/trace.h"

#include "base/file_io.h"
#include "diagnostics/messages.h"
#include "engine/functions.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "library/clock.h"

namespace zor {
namespace {

struct TraceSettings : SubsystemState {
    uint32_t Options = 0;
    std::optional<DWORD> StartTick;
    uint16_t LastUdf = kNoUdf;

    void Restart() override { *this = {}; }
};

constexpr const char* kErrorModeNames[] = {"@OFF", "@CANCEL", "@NOTIFY"};

const char* ErrorModeName(const InterpreterContext& context) {
    return kErrorModeNames[static_cast<size_t>(context.Errors.Mode)];
}

std::string HostLine(InterpreterContext& context) {
    constexpr Token kHostVersion = Token::FirstHost + 1;
    constexpr size_t kLongestVersion = 39;
    const Restore error(context.ErrorNumber);
    Value version(context);
    CallExtenderFunction(context, kHostVersion, version, kNoTexts);
    if (!version.Has(kAnsiText)) return context.Host.ProductName;
    return (context.Host.ProductName + ' ').append(Cut(version.AsText<char>(), kLongestVersion));
}

std::string PlatformLine() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const DWORD build = Platform.IsWin9x ? LOWORD(version.dwBuildNumber) : Platform.IsWinNT ? version.dwBuildNumber : 0;
    const std::string line = Format("Windows platform: %s, version: %lu.%lu, build: %lu",
                                    Platform.IsWin9x   ? "9x"
                                    : Platform.IsWinNT ? "NT"
                                                       : "??",
                                    version.dwMajorVersion, version.dwMinorVersion, build);
    const std::string servicePack(TrimLeft<char>(version.szCSDVersion));
    return servicePack.empty() ? line : line + " (" + servicePack + ')';
}

/// Without the counters some process lists come out empty, which is worth knowing when reading a trace.
std::string PerformanceCounterWarning() {
    constexpr char kKey[] = "SYSTEM\\CurrentControlSet\\Services\\PerfProc\\Performance";
    constexpr char kValue[] = "Disable Performance Counters";
    OwnedKey key;
    DWORD type = 0, disabled = 0, size = sizeof disabled;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return {};
    RegQueryValueExA(key.get(), kValue, nullptr, &type, reinterpret_cast<BYTE*>(&disabled), &size);
    if (type != REG_DWORD || disabled != 1) return {};
    return Format("Performance counters are disabled (HKEY_LOCAL_MACHINE\\%s[%s])\r\n", kKey, kValue);
}

std::string FormatTraceHeader(InterpreterContext& context) {
    const std::string rule = std::string(30, '=').append("\r\n");
    const std::string& file = context.Run.CurrentScriptFile;
    std::string text = "\r\n" + rule + TimeDateText() + "\r\n" + HostLine(context) + "\r\n";
    text += "ZOR DLL " + LoadText(Label::EngineVersion) + "\r\n" + (file.empty() ? "" : file + "\r\n");
    text += PlatformLine() + "\r\nErrorMode: " + ErrorModeName(context) + "\r\n";
    return text + PerformanceCounterWarning() + rule;
}

std::string TimeText(const TraceSettings& settings) {
    return settings.Options & kNoElapsedTimes ? "" : Format("(%lu) ", GetTickCount() - *settings.StartTick);
}

std::string FunctionName(const InterpreterContext& context) {
    const size_t index = context.Run.CurrentUdf;
    return index < context.Functions.size() ? std::string(context.Functions[index]->Name()) : "";
}

std::string FunctionEntryText(InterpreterContext& context, TraceSettings& settings) {
    const uint16_t function = context.Run.CurrentUdf;
    if (function == kNoUdf || std::exchange(settings.LastUdf, function) == function) return {};
    return "\r\n--- " + TimeText(settings) + LoadText(Label::InUdf) + " (" + FunctionName(context) + ") ---\r\n" +
           TimeDateText() + "\r\n";
}

std::string ErrorText(const LineReport& line) {
    const auto error = DescribeError(line);
    if (!error || (error->FromFunction && !line.Terminal)) return {};
    return "\r\n" + error->Heading + (error->Message.empty() ? "" : " (" + error->Message + ')') + "\r\n";
}

std::string LineText(const InterpreterContext& context, const TraceSettings& settings, const LineReport& line) {
    const StatementClass kind = line.Statement.Class;
    const bool isCall = kind == StatementClass::UdfCall || kind == StatementClass::Call;
    const bool returning = isCall && !line.Statement.Outcome;
    if (line.Text.empty() && !returning) return isCall ? "\r\n" : "";

    std::string text = returning ? "\r\n" : "\r\n" + line.Text + "\r\n" + TimeText(settings);
    text += StatementText(line, true);
    if (isCall)
        text += " (" + (kind == StatementClass::Call ? context.Run.CurrentScriptFile : FunctionName(context)) + ')';
    return text + "\r\n" + ErrorText(line);
}

std::string EndText(const InterpreterContext& context, bool normal, bool structureLeftOpen) {
    if (context.Run.CurrentUdf != kNoUdf)
        return "\r\n--- " + LoadText(Label::LeavingUdf) + " (" + FunctionName(context) + ") ---\r\n";

    std::string text = structureLeftOpen ? "\r\n********** Warning: Structure level not 0 **********\r\n" : "";
    if (normal) text += "\r\n--- " + LoadText(Label::NormalTermination) + " ---\r\n";
    return text + "\r\n" + EndOfJobText() + "\r\n";
}

}  // namespace

void SetTraceOption(InterpreterContext& context, uint32_t options, bool on) {
    uint32_t& current = context.State<TraceSettings>().Options;
    current = on ? current | options : current & ~options;
    UpdateLookupObservation(context);
}

bool HasTraceOption(InterpreterContext& context, TraceOption option) {
    return context.State<TraceSettings>().Options & option;
}

bool ShowsLookupRanges(const InterpreterContext& context) {
    constexpr int32_t kShowLookupRanges = 12;
    return context.Settings.DebugSwitches[0] == kShowLookupRanges;
}

void UpdateLookupObservation(InterpreterContext& context) {
    context.ObserveLookups = HasTraceOption(context, kDumpKeywordLookups) || ShowsLookupRanges(context);
}

bool IsTracing(const InterpreterContext& context) {
    return context.Scope.Trace == TraceMode::Full && !context.Scope.TracePath.empty();
}

void WriteTrace(const InterpreterContext& context, const std::string& text) {
    constexpr size_t kLongestDebugString = 4000;
    const std::string& path = context.Scope.TracePath;
    if (path.empty() || text.empty()) return;

    // A script may be about to ask for the system's last error.
    const ScopeExit keepLastError([code = GetLastError()] { SetLastError(code); });
    if (path != kDebuggerOutput) return void(AppendToFile(path, text));
    for (size_t at = 0; at < text.size(); at += kLongestDebugString)
        OutputDebugStringA(text.substr(at, kLongestDebugString).c_str());
}

void WriteTraceRecord(InterpreterContext& context, TraceRecord kind, const LineReport& line, bool structureLeftOpen) {
    TraceSettings& settings = context.State<TraceSettings>();
    if (!settings.StartTick) {
        settings.StartTick = GetTickCount();
        const MessageId title =
            kind == TraceRecord::FailingLine ? Label::ErrorDumpInitialized : Label::DebugInitialized;
        return WriteTrace(context, "\r\n" + std::string(60, '*') + "\r\n\r\n" + LoadText(title) + "\r\n" +
                                       FormatTraceHeader(context));
    }
    if (kind == TraceRecord::ErrorModeChange)
        return WriteTrace(context, Format("\r\n********** ErrorMode: %s **********\r\n", ErrorModeName(context)));

    std::string text = kind == TraceRecord::Call ? "" : FunctionEntryText(context, settings);
    text += LineText(context, settings, line);
    if (kind == TraceRecord::NormalEnd || kind == TraceRecord::FailedEnd)
        text += EndText(context, kind == TraceRecord::NormalEnd, structureLeftOpen);
    WriteTrace(context, text);
}

void WriteTraceHeader(InterpreterContext& context) {
    if (!context.Scope.TracePath.empty()) WriteTrace(context, FormatTraceHeader(context));
}

}  // namespace zor
