// The state of one interpreter. It lives in a block that the host owns.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "engine/heap.h"
#include "engine/keywords.h"
#include "engine/messages.h"
#include "engine/settings.h"
#include "engine/structure_stack.h"
#include "engine/token_state.h"

namespace zor {

struct LineReports;
struct UdfRecord;

/// A script line, a token, a message: what the engine keeps of any of them.
constexpr size_t kMaxLineLength = 2048;
constexpr size_t kMaxTextLength = 2049;

/// How a line, or a whole script, ended.
enum class RunResult : int32_t {
    Stop = 0,  // an error, or a request to stop
    GoOn = 1,
    Return = -1,
};

enum class ErrorMode : int32_t { Off, Cancel, Notify };

struct HostBinding {
    HWND HostWindow = nullptr;  // owns the engine's dialogs
    HWND MainWindow = nullptr;  // its parent, or itself
    HGLOBAL ContextHandle = nullptr;
    HINSTANCE Module = nullptr;
    ZorEntry* Callback = nullptr;
    std::span<const KeywordRecord> Keywords;
    uint32_t HookBits = 0;
    uint32_t Options = ZOR_OPTION_EXPAND_INCLUDES | ZOR_OPTION_CALL_INCLUDES;
    int32_t ShowsDialogs = 0;
    HANDLE UserToken = nullptr;
    std::string ProductName, Section, SettingsFile;
    std::string AboutProductLine, AboutNoticeLine;
};

struct ErrorState {
    ErrorMode Mode = ErrorMode::Cancel;
    MessageId HandledError{};         // the error that was routed last
    int32_t CarriedError = 0;         // the number behind a carrier code, an extender's or the script's own
    MessageId LastErrorNumber{};      // of the last line that ran
    bool ErrorShownContinue = false;  // the line's error was reported, and the user chose to go on
    bool HandlerDeclined = false;     // the handler function has already seen the line's error
    std::string ExtraErrorInfo;
    std::string UserErrorText;  // of the last extender error or ErrorEvent
    std::string ErrorLineText, ErrorMessageText;
    std::string LastLoggedText, LastLoggedCaption;
    // The heading of the report that ended the run, which a carrier code or the Cancel of an Execute's box stands
    // for; the host may want to name it.
    std::string ReportedHeading;
};

/// What happens on an error or a Cancel. The label modes and a function that says so act only once.
struct ErrorHandler {
    enum Kind : int32_t { StandingGoto = -1, None, Goto, Gosub, Function };
    Kind Mode = None;
    std::string Name;
};

enum class TraceMode : int32_t { Off, Full, ErrorsOnly };

/// What a called file or function gets for itself; its caller's comes back afterwards.
struct ScopeState {
    enum class Outcome : int8_t { None = -1, False, True };
    Outcome IfResult = Outcome::None;
    ErrorHandler OnCancel{ErrorHandler::StandingGoto, {}};
    ErrorHandler OnError;
    bool UdfIndexApplies = true;  // false in a called file, whose text is not CurrentUdf's
    int32_t DebugMode = 0;
    TraceMode Trace = TraceMode::Off;
    TraceMode SavedTraceMode = TraceMode::Off;  // the caller's
    std::string TracePath;
    std::shared_ptr<LineReports> LastLines;  // what the trace and the debugger will tell of the last line
};

/// What the last statement was, for the trace and the debugger.
enum class StatementClass {
    Expression,
    SingleLineBranch,
    Skipped,
    While,
    End,
    Switch,
    Break,
    Continue,
    Loop,
    GosubOrReturn,
    Then,
    Else,
    Case,
    UdfCall,
    Call,
};

enum class GosubKind { Statement, CancelHandler, ErrorHandler };

struct StatementState {
    StatementClass Class = StatementClass::Expression;
    bool Outcome = false;  // a branch or a loop's body was entered
    uint8_t FrameSkipBits = 0;
    GosubKind GosubHandlerKind = GosubKind::Statement;
};

struct VariableRef {
    uint16_t Table = kNoTable;
    Slot Index = kNoSlot;
};

enum DialogProcFlag : uint32_t {
    kInDialogProcedure = 1,
    kPumpSuspended = 2,
};

struct RunState {
    StructureStack Structures;
    ScriptPosition LastLine;  // the line that is running, or ran last
    ScriptPosition DialogCallSite;
    const char* CurrentLine = "";
    std::string CurrentScriptFile;
    uint16_t CurrentUdf = kNoUdf;
    int32_t CallDepth = 0, UdfDepth = 0;
    VariableRef PendingAssignment;  // what the running line assigns
    bool ExecuteActive = false;
    bool ExclusiveMode = false;
    uint32_t DialogProcFlags = 0;
    HCURSOR CurrentCursor = nullptr;
    uintptr_t StackLimit = 0;                  // see StackIsLow
    std::shared_ptr<ScriptBuffer> MainScript;  // kept after the run, for the positions that point into it
};

struct StopState {
    volatile bool StopFlag = false;  // every loop and wait ends
    bool StopReport = false;         // the user is to be told ...
    int32_t BreakNotice = 1;         // ... unless this is 0
};

/// The base of the state that a subsystem keeps for each interpreter; see InterpreterContext::State.
struct SubsystemState {
    virtual ~SubsystemState() = default;
    /// The host has initialised the interpreter again: settings go back to their start values.
    virtual void Restart() {}
};

class Value;
struct InterpreterContext;

/// What Fail returns. It turns into false, 0, a null pointer or an empty result of any other type.
/// It does not turn into a std::optional: write `return std::nullopt` there.
struct Failure {
    InterpreterContext& Context;

    template <typename T>
    operator T() && {
        if constexpr (std::is_same_v<T, Value>) {
            return T(Context);
        } else {
            return T{};
        }
    }

    template <typename T>
    operator std::optional<T>() && = delete;
};

struct InterpreterContext {
    static constexpr uint32_t kAlive = 0x43524F5A;
    uint32_t Signature = kAlive;  // tells a prepared block from a zero-filled one

    /// Every routine stores its failure here and returns; every caller tests Failed.
    MessageId ErrorNumber = Error::None;

    Failure Fail(MessageId error) {
        ErrorNumber = error;
        return {*this};
    }
    /// The same, unless the step that failed has already stored a more exact error.
    Failure FailIfClear(MessageId error) { return Fail(Failed() ? ErrorNumber : error); }
    bool Failed() const { return ErrorNumber != Error::None; }
    void ClearError() { ErrorNumber = Error::None; }

    TokenState Tokens;
    StatementState Statement;
    StopState Stop;
    /// The line did something that may have queued a message, so the pump cannot wait for the next tick.
    bool PumpDue = false;
    DWORD LastPumpTick = 0;

    VHeap Heap;
    /// The current table, and all by id: 0 is the main script's, those from OpenTables on await reuse.
    VariableTable* Variables = nullptr;
    std::vector<std::unique_ptr<VariableTable>> VarFrames;
    std::vector<OwnedGlobal> FrameBlocks;
    size_t OpenTables = 0;
    uint32_t TableSerialCounter = 0;

    std::vector<std::shared_ptr<const UdfRecord>> Functions;
    std::map<std::string, uint16_t, std::less<>> FunctionIndex;
    std::vector<KeywordRecord> ExtenderFunctions;
    /// Raised whenever a word may have changed its meaning, which outdates the cached tokens.
    uint32_t KeywordGeneration = 0;
    /// A diagnostic wants to see every keyword lookup, so none may be cached.
    bool ObserveLookups = false;

    ScopeState Scope;
    RunState Run;
    int32_t ActiveRuns = 0;
    MessageId RunErrorNumber{};
    RunResult LastRunResult = RunResult::Stop;

    HostBinding Host;
    ErrorState Errors;
    InterpreterSettings Settings;

    /// A subsystem's own state: a SubsystemState, made at first use (from the context, if its
    /// constructor takes one) and destroyed at teardown, after the variables and youngest first.
    template <typename T>
    T& State() {
        static constexpr char kKey = 0;
        for (const auto& [key, state] : Subsystems) {
            if (key == &kKey) return static_cast<T&>(*state);
        }
        std::unique_ptr<T> state;
        if constexpr (std::is_constructible_v<T, InterpreterContext&>) {
            state = std::make_unique<T>(*this);
        } else {
            state = std::make_unique<T>();
        }
        return static_cast<T&>(*Subsystems.emplace_back(&kKey, std::move(state)).second);
    }
    std::vector<std::pair<const void*, std::unique_ptr<SubsystemState>>> Subsystems;
};
static_assert(sizeof(InterpreterContext) <= ZOR_CONTEXT_SIZE);

/// The context behind a host's handle, locked; empty when the handle names no prepared interpreter.
class LockedContext {
public:
    explicit LockedContext(HGLOBAL handle) : lock_(handle) {}

    explicit operator bool() const { return lock_.size() > 0 && lock_.get()->Signature == InterpreterContext::kAlive; }
    InterpreterContext& operator*() const { return *lock_.get(); }
    InterpreterContext* operator->() const { return lock_.get(); }

private:
    LockedGlobal<InterpreterContext> lock_;
};

/// Runs `body` at an entry from outside (an export, a window procedure, a COM method), which no
/// exception may cross. Running out of memory stores the error and gives 0.
template <typename Body>
auto Guarded(InterpreterContext& context, Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception&) {
        context.Fail(Error::OutOfMemory);
        return decltype(body())();
    }
}

/// True when recursing further could overflow the thread's stack.
inline bool StackIsLow(const InterpreterContext& context) {
    const char marker = 0;
    // The unsigned difference is also small only on the stack that the limit belongs to.
    constexpr uintptr_t kDangerZone = 0x40000;
    return context.Run.StackLimit - reinterpret_cast<uintptr_t>(&marker) < kDangerZone;
}

}  // namespace zor
