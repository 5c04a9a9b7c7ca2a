#include "engine/functions.h"

#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/pump.h"
#include "engine/script_text.h"
#include "engine/services.h"
#include "engine/statements.h"
#include "engine/variables.h"

namespace zor {
namespace {

/// What a called file or function gets for itself: a frame on the structure stack, and no handlers,
/// debugger or trace. Everything of the caller's comes back when it is destroyed.
class CalleeScope {
public:
    CalleeScope(InterpreterContext& context, int32_t& depthCounter, bool isFunction)
        : context_(context),
          callerDepth_(context.Run.Structures.Depth() - 1),
          inLoop_(context.Run.Structures.InLoop, false),
          depth_(depthCounter, depthCounter + 1),
          lastLine_(context.Run.LastLine),
          assignment_(context.Run.PendingAssignment),
          statement_(context.Statement),
          scope_(context.Scope, {}) {
        // Until the callee's first line has run, no line of its own has an error, whatever the caller's last had.
        context.Errors.LastErrorNumber = Error::None;
        context.Scope.IfResult = scope_.saved().IfResult;
        context.Scope.UdfIndexApplies = isFunction;
        context.Scope.SavedTraceMode = scope_.saved().Trace;
        if (!scope_.saved().TracePath.empty()) context.Scope.TracePath = scope_.saved().TracePath;
    }
    ~CalleeScope() { CutStructures(context_, callerDepth_); }

private:
    InterpreterContext& context_;
    const size_t callerDepth_;
    const Restore<bool> inLoop_;
    const Restore<int32_t> depth_;
    const Restore<ScriptPosition> lastLine_;
    const Restore<VariableRef> assignment_;
    const Restore<StatementState> statement_;
    const Restore<ScopeState> scope_;
};

/// Makes a fresh variable table the current one. Tables are kept for reuse, since clearing a few
/// records costs far less than a new zeroed block.
class LocalVariables {
public:
    explicit LocalVariables(InterpreterContext& context) : context_(context), caller_(context.Variables) {
        VariableTable& table = *context.VarFrames[context.OpenTables++];
        table.Serial = context.TableSerialCounter++;
        table.Tick = GetTickCount();
        context.Variables = &table;
    }
    LocalVariables(const LocalVariables&) = delete;
    ~LocalVariables() {
        context_.Variables->Clear(context_);
        context_.Variables = caller_;
        --context_.OpenTables;
    }

    static bool Reserve(InterpreterContext& context) {
        if (context.OpenTables < context.VarFrames.size()) return true;
        const size_t capacity = context.Variables->Capacity();
        const HGLOBAL block =
            context.FrameBlocks.emplace_back(GlobalAlloc(GHND, capacity * sizeof(VariableRecord))).get();
        auto table = std::make_unique<VariableTable>(static_cast<uint16_t>(context.OpenTables), block, capacity);
        if (!table->IsOpen()) return context.Fail(Error::FunctionMemory);
        context.VarFrames.push_back(std::move(table));
        return true;
    }

private:
    InterpreterContext& context_;
    VariableTable* const caller_;
};

/// The host hears 1 on entering, and on leaving 0 or, after a failure, -1.
enum class Passage { Entering = 1, Left = 0, Failed = -1 };

Passage PassageOf(RunResult outcome) {
    return outcome == RunResult::Stop ? Passage::Failed : Passage::Left;
}

void NotifyFileChange(InterpreterContext& context, Passage passage) {
    if (!(context.Host.HookBits & ZOR_HOOK_FILE)) return;
    NotifyHost(context, HostRequest::FileChange, context.Run.CurrentScriptFile.c_str(),
               {static_cast<intptr_t>(passage)});
}

void NotifyCall(InterpreterContext& context, const std::string& path, Passage passage) {
    if (!(context.Host.HookBits & ZOR_HOOK_CALL)) return;
    NotifyHost(context, HostRequest::Call, path.c_str(), {context.Run.CallDepth + 1, static_cast<intptr_t>(passage)});
}

bool PushCallFrame(InterpreterContext& context, FrameTag tag, CallSite site) {
    const RunState& run = context.Run;
    const ScriptPosition line = site == CallSite::Script            ? run.LastLine
                                : site == CallSite::DialogProcedure ? run.DialogCallSite
                                                                    : ScriptPosition{nullptr, 0};
    if (!StackIsLow(context) && context.Run.Structures.Push(tag, line, static_cast<int32_t>(site))) return true;
    return context.Fail(Error::NestingTooComplex);
}

/// Settles the result and the error after a callee has run. A Cancel always passes through.
void FinishCall(InterpreterContext& context, RunResult outcome, MessageId carrier, Value& result) {
    if (outcome != RunResult::Return) result.SetInteger(0);
    if (outcome != RunResult::Stop) return context.ClearError();  // whatever its last line survived

    const bool passes = context.ErrorNumber == Error::Cancelled ||
                        (context.ErrorNumber == Error::Exit && carrier == Error::FromFunction);
    if (passes) return;
    context.Errors.CarriedError = Number(carrier);
    context.Fail(carrier);
}

struct CalleeEnd {
    RunResult Outcome;
    int32_t CarriedError;  // as the callee's last line left it, before the call's carrier code took its place
};

/// Runs the text that `load` gives, inside the Call frame that has just been pushed.
template <typename Load>
CalleeEnd RunCalledText(InterpreterContext& context, Load load, Value& result) {
    std::optional<ScriptBuffer> buffer;  // outlives the frames and positions that point into it
    const CalleeScope scope(context, context.Run.CallDepth, false);
    const RunResult outcome = Guarded(context, [&] {
        std::optional<std::string> text = load();
        return text ? RunScriptBuffer(context, buffer.emplace(std::move(*text)), result) : RunResult::Stop;
    });
    const CalleeEnd end{outcome, context.Errors.CarriedError};
    FinishCall(context, outcome, Error::FromCall, result);
    return end;
}

bool BindParameters(InterpreterContext& context, const UdfRecord& function, std::span<Value> arguments) {
    VariableTable& table = *context.Variables;
    for (size_t index = 0; index < std::min(function.Parameters.size(), arguments.size()); ++index) {
        const Slot slot = table.Declare(function.Parameters[index]);
        if (slot == kNoSlot) return context.Fail(Error::OutOfVariables);
        Value& argument = arguments[index];
        const bool clone = argument.Has(kComValue) && !SameVariantData(argument, table[slot]);
        if (clone && !argument.SetCopy(argument)) return false;
        table[slot].IsGlobal = false;
        MoveValue(context, argument, table[slot]);
    }
    return true;
}

template <typename Body>
RunResult RunInFrame(InterpreterContext& context, const UdfRecord& function, Value& result, Body body) {
    std::optional<LocalVariables> locals;
    if (!function.IsSubroutine) locals.emplace(context);
    const CalleeScope scope(context, context.Run.UdfDepth, true);
    const RunResult outcome = Guarded(context, body);
    if (function.IsSubroutine) return outcome;

    // The result outlives the variable that it came from.
    if (result.Has(kComValue) && result.SourceIndex != kNoSlot && !result.SetCopy(result)) return RunResult::Stop;
    result.ForgetSource();
    return outcome;
}

template <typename Bind, typename Body>
void Invoke(InterpreterContext& context, size_t index, Value& result, CallSite site, Bind bind, Body body) {
    if (index >= context.Functions.size()) return void(context.Fail(Error::FunctionUnusable));
    const auto function = context.Functions[index];
    if (!function->IsSubroutine && !LocalVariables::Reserve(context)) return;
    if (!PushCallFrame(context, FrameTag::Function, site)) return;

    std::optional<Restore<std::string>> file;
    std::string& currentFile = context.Run.CurrentScriptFile;
    const bool otherFile = function->File != currentFile && !EqualNoCase<char>(function->File, currentFile);
    if (otherFile) {
        file.emplace(currentFile, function->File);
        NotifyFileChange(context, Passage::Entering);
    }
    const Restore udf(context.Run.CurrentUdf, static_cast<uint16_t>(index));
    if (IsObserved(context)) ObserveCall(context, StatementClass::UdfCall);

    bool bound = false;
    const RunResult outcome = RunInFrame(context, *function, result, [&] {
        bound = bind(*function);
        return bound ? body(*function) : RunResult::Stop;
    });
    const int32_t carried = context.Errors.CarriedError;
    if (bound) FinishCall(context, outcome, Error::FromFunction, result);

    file.reset();
    if (otherFile) NotifyFileChange(context, PassageOf(outcome));
    if (IsObserved(context)) ObserveReturn(context, StatementClass::UdfCall, carried);
}

}  // namespace

std::optional<uint16_t> FindUdf(const InterpreterContext& context, std::string_view name) {
    const auto found = context.FunctionIndex.find(name);
    if (found == context.FunctionIndex.end()) return std::nullopt;
    return found->second;
}

std::optional<uint16_t> FindUdfByName(const InterpreterContext& context, std::string_view name, size_t parameterCount) {
    const auto index = !name.empty() && IsAlpha(name[0]) ? FindUdf(context, LowerCased(name)) : std::nullopt;
    return index && context.Functions[*index]->Parameters.size() == parameterCount ? index : std::nullopt;
}

const UdfRecord* RunningUdf(const InterpreterContext& context) {
    const size_t index = context.Run.CurrentUdf;
    return context.Scope.UdfIndexApplies && index < context.Functions.size() ? context.Functions[index].get() : nullptr;
}

void DropUdfs(InterpreterContext& context) {
    context.Functions.clear();
    context.FunctionIndex.clear();
    ++context.KeywordGeneration;
}

void InvokeUdf(InterpreterContext& context, size_t index, Value& result, std::span<Value> arguments, CallSite site) {
    Invoke(
        context, index, result, site,
        [&](const UdfRecord& function) { return BindParameters(context, function, arguments); },
        [&](const UdfRecord& function) { return RunScriptBuffer(context, *function.Body, result); });
}

void InvokeUdf(InterpreterContext& context, size_t index, Value& result, const UdfBinder& binder, CallSite site) {
    Invoke(
        context, index, result, site, [](const UdfRecord&) { return true; },
        [&](const UdfRecord& function) { return binder(function, result); });
}

int32_t CallUdfByName(InterpreterContext& context, HWND window, std::string_view name, std::span<Value, 5> arguments) {
    const auto index = FindUdfByName(context, name, arguments.size());
    if (!index) return -1;
    const Restore hostWindow(context.Host.HostWindow, window);
    Value result(context);
    InvokeUdf(context, *index, result, arguments, CallSite::DialogProcedure);
    return ValueToInteger(context, result) ? result.Integer : -1;
}

Value CallScriptText(InterpreterContext& context, std::string text) {
    Value result(context);
    NormalizeLineEnds(text);
    if (PushCallFrame(context, FrameTag::Call, CallSite::Script))
        RunCalledText(
            context, [&] { return std::optional(std::move(text)); }, result);
    return result;
}

template <typename Char>
Value DoCall(InterpreterContext& context, Text<char> file, Text<Char> parameters) {
    Value result(context);
    DoParseData(context, parameters);
    if (context.Failed()) return result;
    const auto path = FitsLimit(file, kMaxPath) ? FindFileOnPath(file) : std::nullopt;
    if (!path) return context.Fail(Error::CallFileNotFound);
    if (!PushCallFrame(context, FrameTag::Call, CallSite::Script)) return result;

    CalleeEnd end{};
    {
        const Restore currentFile(context.Run.CurrentScriptFile, *path);
        NotifyFileChange(context, Passage::Entering);
        NotifyCall(context, *path, Passage::Entering);
        if (IsObserved(context)) ObserveCall(context, StatementClass::Call);

        end = RunCalledText(
            context, [&] { return LoadScriptFile(context, *path); }, result);
    }
    NotifyFileChange(context, PassageOf(end.Outcome));
    NotifyCall(context, *path, PassageOf(end.Outcome));
    if (IsObserved(context)) {
        const Restore calledFile(context.Run.CurrentScriptFile, *path);
        ObserveReturn(context, StatementClass::Call, end.CarriedError);
    }
    return result;
}
template Value DoCall(InterpreterContext&, Text<char>, Text<char>);
template Value DoCall(InterpreterContext&, Text<char>, Text<wchar_t>);

}  // namespace zor
