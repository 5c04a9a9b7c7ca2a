#include "engine/line_loop.h"

#include "engine/error_routing.h"
#include "engine/errors.h"
#include "engine/function_definition.h"
#include "engine/pump.h"
#include "engine/services.h"
#include "engine/statements.h"

namespace zor {
namespace {

class LineLoop {
public:
    LineLoop(InterpreterContext& context, ScriptBuffer& buffer, Value& result)
        : context_(context), result_(result), running_{buffer, {&buffer, 0, context.Run.CurrentUdf}, 0, {}, nullptr} {
        text_[0] = 0;
    }

    RunResult Run() {
        const Restore currentLine(context_.Run.CurrentLine, text_.data());
        const Restore tokens(context_.Tokens);
        const size_t depth = context_.Run.Structures.Depth();
        ScriptBuffer& buffer = running_.Buffer;
        if (context_.Stop.StopFlag) return StopOnRequest();

        for (ScriptLine* line = buffer.LineAt(0); line; line = buffer.LineAfter(*line, running_.ReadPosition)) {
            running_.Position.Offset = line->Start;
            running_.ReadPosition = line->Next;
            buffer.Read(*line, text_);
            if (const RunResult outcome = TakeLine(*line); outcome != RunResult::GoOn) return outcome;
        }

        if (definition_) return StopWith(Error::DefinitionNotClosed);
        if (IsObserved(context_)) ObserveEndOfText(context_, context_.Run.Structures.Depth() != depth);
        return RunResult::GoOn;
    }

private:
    RunResult TakeLine(ScriptLine& line) {
        context_.Run.PendingAssignment = {};
        if (text_[0] == 0 || text_[0] == ';') return RunResult::GoOn;
        if (definition_ || text_[0] == '#') {
            if (const auto outcome = CollectDefinition(line)) return *outcome;
        }

        const bool rewritten = !line.TooLong && (line.HasPercent || text_[0] == '#');
        running_.Columns.Clear();
        if (rewritten && !PreprocessLine(context_, text_, running_.Columns) &&
            context_.Run.Structures.SkipBits() == 0) {
            return StopWith(context_.ErrorNumber);
        }
        // Only a label can leave nothing to run. A line that substitution emptied is a statement that is missing.
        const char* statement = StatementAfterLabel();
        if (text_[0] == ':' && (*statement == 0 || *statement == ';')) return RunResult::GoOn;

        context_.Run.LastLine = running_.Position;
        if ((context_.Settings.EchoScriptLines || context_.Host.HookBits) && !Announce()) return RunResult::Stop;
        context_.Tokens = {text_.data(), statement, rewritten ? nullptr : CacheOf(line), {}, kNoSlot, false};
        if (const RunResult outcome = ExecuteLine(line.TooLong); outcome != RunResult::GoOn) return outcome;

        return PumpAfterLine();
    }

    /// An event handler can run here. Its error or Exit counts as the line's.
    RunResult PumpAfterLine() {
        const MessageId survived = std::exchange(context_.ErrorNumber, Error::None);
        PumpWhenDue(context_);
        const bool handlerFailed = context_.Failed();
        if (!handlerFailed) context_.ErrorNumber = survived;
        if (context_.Stop.StopFlag) return StopOnRequest();
        if (!handlerFailed) return RunResult::GoOn;

        context_.Errors.LastErrorNumber = context_.ErrorNumber;
        return RouteError(context_, running_);
    }

    /// Nothing when the line has no part in a definition.
    [[gnu::noinline]] std::optional<RunResult> CollectDefinition(const ScriptLine& line) {
        if (line.TooLong) return definition_ ? std::optional(StopWith(Error::LineTooLong)) : std::nullopt;
        const Directive directive = DirectiveOf(text_.data());
        if (!OpensDefinition(directive) && !ClosesDefinition(directive))
            return definition_ ? std::optional(RunResult::GoOn) : std::nullopt;

        const MessageId error = OpensDefinition(directive)
                                    ? BeginDefinition(context_, definition_, directive, text_.data(), line.Next)
                                    : EndDefinition(context_, definition_, directive, running_.Buffer, line.Start);
        return error == Error::None ? RunResult::GoOn : StopWith(error);
    }

    const char* StatementAfterLabel() const {
        const char* at = text_.data();
        if (*at == ':') {
            while (*at && !IsBlank(*at) && *at != ';') ++at;
        }
        while (IsBlank(*at)) ++at;
        return at;
    }

    /// Tells those who listen of the line. False when the host asks to stop.
    [[gnu::noinline]] bool Announce() {
        if (context_.Settings.EchoScriptLines && !context_.Settings.LogMode) {
            for (const char* piece : {">>>>>", context_.Run.CurrentLine, "<<<<<", "\r\n"}) OutputDebugStringA(piece);
        }
        if (!(context_.Host.HookBits & ZOR_HOOK_LINE)) return true;

        context_.ClearError();
        NotifyHost(
            context_, HostRequest::Poll, context_.Run.UdfDepth == 0 ? "2" : "3",
            {reinterpret_cast<intptr_t>(running_.Buffer.Handle()), running_.Buffer.Base() + running_.Position.Offset,
             context_.Variables->LastAssigned, context_.Run.Structures.SkipBits()});
        return context_.ErrorNumber != Error::Stopped;
    }

    /// A line that runs only once is not worth a cache.
    LexemeCache* CacheOf(ScriptLine& line) const {
        if (!std::exchange(line.HasRun, true) || context_.ObserveLookups) return nullptr;
        LexemeCache& cache = line.Tokens;
        if (cache.IndexAt.empty() || cache.KeywordGeneration != context_.KeywordGeneration) {
            cache.KeywordGeneration = context_.KeywordGeneration;
            cache.IndexAt.assign(line.Length + 1, 0);
            cache.Lexemes.clear();
        }
        return &cache;
    }

    RunResult ExecuteLine(bool tooLong) {
        const bool observed = IsObserved(context_);
        if (observed && !ObserveLineStart(context_)) return RunResult::Stop;
        context_.ClearError();
        context_.Statement.Class = StatementClass::Expression;
        context_.Statement.FrameSkipBits = 0;
        context_.Errors.ErrorShownContinue = context_.Errors.HandlerDeclined = false;
        running_.FailedLoop = nullptr;

        Value value(context_);
        RunResult outcome = tooLong ? context_.Fail(Error::LineTooLong)
                                    : Guarded(context_, [&] { return ExecuteStatement(context_, running_, value); });
        context_.Errors.LastErrorNumber = context_.ErrorNumber;
        if (context_.Failed()) outcome = RouteError(context_, running_);
        // The line may have switched the trace or the debugger either way.
        if (observed || IsObserved(context_)) ObserveLineResult(context_, value, outcome != RunResult::GoOn);

        if (outcome == RunResult::Return) result_ = std::move(value);
        return outcome;
    }

    /// Ends the run with an error of the loop's own, which no handler can take.
    RunResult StopWith(MessageId error) {
        context_.Run.LastLine = running_.Position;
        context_.Fail(error);
        ShowErrorDialog(context_, text_.data(), error, Severity::Fatal);
        return RunResult::Stop;
    }

    RunResult StopOnRequest() {
        StopState& stop = context_.Stop;
        if (std::exchange(stop.StopReport, false) && stop.BreakNotice &&
            !(context_.Settings.BreakFlags & kNoBreakNotice)) {
            ShowErrorDialog(context_, text_.data(), Error::TerminatedByUser, Severity::Fatal);
        }
        return RunResult::Stop;
    }

    InterpreterContext& context_;
    Value& result_;
    RunningLine running_;
    std::unique_ptr<OpenDefinition> definition_;
    LineBuffer text_;
};

}  // namespace

RunResult RunScriptBuffer(InterpreterContext& context, ScriptBuffer& buffer, Value& result) {
    const RunResult outcome = LineLoop(context, buffer, result).Run();
    context.LastRunResult = outcome;
    context.RunErrorNumber = context.ErrorNumber;
    return outcome;
}

}  // namespace zor
