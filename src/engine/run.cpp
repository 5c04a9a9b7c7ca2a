#include "engine/run.h"

#include "engine/loops.h"
#include "engine/pump.h"
#include "engine/script_text.h"
#include "engine/statements.h"

namespace zor {
namespace {

std::shared_ptr<ScriptBuffer> PrepareScript(InterpreterContext& context, HGLOBAL block) {
    std::optional<std::string> text;
    if (const LockedGlobal<char> bytes(block); bytes) {
        const std::string_view whole(bytes.get(), bytes.size());
        if (IsEncodedScript(whole) && !VerifyEncodedScript(context, context.Run.CurrentScriptFile)) return nullptr;
        text = DecodeScript(whole);
    }
    if (!text) return nullptr;

    NormalizeLineEnds(*text);
    const bool expand = (context.Host.Options & ZOR_OPTION_EXPAND_INCLUDES) && !text->empty();
    if (expand && !ProcessIncludes(context, *text, context.Run.CurrentScriptFile, "")) return nullptr;
    auto script = std::make_shared<ScriptBuffer>(std::move(*text));
    return script->ReplaceHostText(block) ? script : nullptr;
}

/// The address below which the stack counts as low. It leaves room for a built-in and an error dialog.
uintptr_t FindStackLimit() {
    constexpr uintptr_t kReserve = 0x30000;
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(&region, &region, sizeof region);
    const auto bottom = reinterpret_cast<uintptr_t>(region.AllocationBase);
    return bottom + std::min(kReserve, (reinterpret_cast<uintptr_t>(&region) - bottom) / 2);
}

void BindHost(InterpreterContext& context, ZorEntry* callback, const KeywordRecord* keywords) {
    size_t count = 0;
    while (keywords && count < kMaxHostKeywords && keywords[count].NameLength != 0) ++count;
    context.Host.Callback = callback;
    context.Host.Keywords = {keywords, count};
    ++context.KeywordGeneration;
}

void ResetRunState(InterpreterContext& context, std::shared_ptr<ScriptBuffer> script) {
    RunState& run = context.Run;
    run.Structures.Clear();
    run.LastLine = run.DialogCallSite = {};
    run.CurrentUdf = kNoUdf;
    run.CallDepth = run.UdfDepth = 0;
    run.ExclusiveMode = run.ExecuteActive = false;
    run.StackLimit = FindStackLimit();
    run.MainScript = std::move(script);

    context.ClearError();
    context.Stop = {};
    context.Statement = {};
    context.Scope.IfResult = ScopeState::Outcome::None;
    context.Scope.DebugMode = 0;
    context.Scope.LastLines.reset();  // of another run, whose lines are not this one's
    context.Errors.Mode = ErrorMode::Cancel;
    context.Errors.HandledError = Error::None;
    context.Settings.ButtonNameOverrides = {};
}

void SettleAndShowCursor(InterpreterContext& context, LPCSTR cursor) {
    constexpr DWORD kSettleTime = 20;
    context.Run.CurrentCursor = LoadCursorA(nullptr, cursor);
    TimedWait(context, kSettleTime);
    PumpMessages(context);
    SetCursor(context.Run.CurrentCursor);
}

/// A run can end inside a ForEach, whose collection must not be held on to. The frames stay for the host.
void EndEnumerations(InterpreterContext& context) {
    for (StructFrame& frame : context.Run.Structures.Frames()) {
        if (frame.Tag == FrameTag::ForEach) AbandonForEach(context, frame);
    }
}

void Run(InterpreterContext& context, const std::shared_ptr<ScriptBuffer>& script) {
    const Restore activeRuns(context.ActiveRuns, context.ActiveRuns + 1);
    ResetRunState(context, script);
    SettleAndShowCursor(context, IDC_WAIT);

    Value result(context);
    const RunResult outcome = Guarded(context, [&] { return RunScriptBuffer(context, *script, result); });
    const MessageId error = context.ErrorNumber;
    result.SetInteger(0);
    EndEnumerations(context);

    // Event handlers can still run in the pump, and must not change what the host is told.
    SettleAndShowCursor(context, IDC_ARROW);
    context.LastRunResult = outcome;
    context.RunErrorNumber = error;
}

}  // namespace

void SetHostWindow(InterpreterContext& context, HWND window) {
    const HWND parent = GetParent(window);
    context.Host.HostWindow = window;
    context.Host.MainWindow = parent ? parent : window;
}

bool RunHostScript(InterpreterContext& context, HWND window, HGLOBAL script, ZorEntry* callback,
                   const KeywordRecord* keywords) {
    // A host may start a script from inside another, which must find its own state again afterwards.
    const auto outerRun = context.ActiveRuns > 0 ? std::make_unique<Restore<RunState>>(context.Run) : nullptr;
    const auto outerScope = outerRun ? std::make_unique<Restore<ScopeState>>(context.Scope) : nullptr;
    const ScopeExit resumeOuter([&, host = context.Host, mode = context.Errors.Mode, error = context.ErrorNumber,
                                 details = context.Errors.ExtraErrorInfo, reported = context.Errors.ReportedHeading] {
        if (!outerRun) return;
        SetHostWindow(context, host.HostWindow);
        BindHost(context, host.Callback, host.Keywords.data());
        context.Errors.Mode = mode;
        context.ErrorNumber = error;
        context.Errors.ExtraErrorInfo = details;
        context.Errors.ReportedHeading = reported;
    });

    SetHostWindow(context, window);
    context.Run.LastLine = {};
    // The last run's error has had its details, and a failure to load this script has none of them.
    context.Errors.ExtraErrorInfo.clear();
    context.Errors.ReportedHeading.clear();
    const auto prepared = PrepareScript(context, script);
    if (!prepared || !context.Variables || !context.Heap.IsBound()) return false;
    BindHost(context, callback, keywords);
    Run(context, prepared);
    return true;
}

}  // namespace zor
