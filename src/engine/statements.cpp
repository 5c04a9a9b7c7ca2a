#include "engine/statements.h"

#include "engine/error_routing.h"
#include "engine/errors.h"
#include "engine/evaluator.h"
#include "engine/functions.h"
#include "engine/loops.h"
#include "engine/pump.h"
#include "engine/services.h"
#include "engine/texts.h"

namespace zor {
namespace {

using Outcome = ScopeState::Outcome;

constexpr RunResult ResultOf(bool succeeded) {
    return succeeded ? RunResult::GoOn : RunResult::Stop;
}

/// One statement. In skipped lines only the structure keywords act, so that nesting is still followed.
class Statement {
public:
    Statement(InterpreterContext& context, RunningLine& line, Value& value)
        : context_(context),
          line_(line),
          value_(value),
          stack_(context.Run.Structures),
          skipped_(stack_.SkipBits() != 0) {}

    RunResult Execute() {
        context_.Statement.FrameSkipBits = stack_.SkipBits();
        if (*SkipBlanks(context_) == '*') {
            return skipped_ ? Skip()
                            : ResultOf(ProcessPointerStatement(context_, value_) && RequireEndOfLine(context_));
        }
        if (!NextToken(context_)) {
            if (!skipped_) return RunResult::Stop;
            context_.ClearError();
            return Skip();
        }
        if (context_.Tokens.AtEnd()) return context_.Fail(Error::IncompleteStatement);

        const Token token = context_.Tokens.Current.Number;
        const uint32_t kind = token == Token::None ? kPunctuation : KeywordOf(context_, token).Kind;
        if (kind == kStructure) return Structure(token);
        if (skipped_) return Skip();
        if (kind == kCommand) return Command(token);
        context_.Statement.Class = StatementClass::Expression;
        return ResultOf(ProcessExpressionStatement(context_, value_) && RequireEndOfLine(context_));
    }

private:
    void Note(StatementClass kind, bool outcome = false) {
        context_.Statement.Class = kind;
        context_.Statement.Outcome = outcome;
    }

    RunResult Skip() {
        context_.Statement.Class = StatementClass::Skipped;
        return RunResult::GoOn;
    }

    /// Runs the rest of the line as a statement of its own.
    RunResult Nested() {
        if (StackIsLow(context_)) return context_.Fail(Error::NestingTooComplex);
        return ExecuteStatement(context_, line_, value_);
    }

    RunResult Command(Token token) {
        if (IsHostToken(token)) {
            context_.PumpDue = true;
            return ResultOf(CallExtenderFunction(context_, token, value_, kNoTexts));
        }
        switch (token) {
            case Token::Beep:
                MessageBeep(0xFFFFFFFF);
                MessageBeep(MB_OK);
                return RunResult::GoOn;
            case Token::Yield: PumpMessages(context_); return RunResult::GoOn;
            case Token::Exit: context_.Scope.IfResult = Outcome::None; return context_.Fail(Error::Exit);
            case Token::GoTo: return ResultOf(GoTo());
            case Token::Execute: return ExecuteCommand();
            default: return context_.Fail(Error::CommandNotDefined);
        }
    }

    bool IsInsideForEach() const {
        const auto frames = stack_.Frames();
        const auto found = std::find_if(frames.rbegin(), frames.rend(), [](const StructFrame& frame) {
            return frame.Tag == FrameTag::ForEach || frame.Tag == FrameTag::Function;
        });
        return found != frames.rend() && found->Tag == FrameTag::ForEach;
    }

    bool ReadLabel() {
        return NextWord(context_) && (!context_.Tokens.AtEnd() || context_.Fail(Error::LabelNotSpecified));
    }

    bool GoTo() {
        if (IsInsideForEach()) return context_.Fail(Error::GotoInForEach);
        context_.Scope.IfResult = Outcome::None;
        return ReadLabel() && JumpToLabel(context_, line_, context_.Tokens.Spelling());
    }

    [[gnu::noinline]] RunResult ExecuteCommand() {
        if (OnlyCommentLeft(context_)) return RunResult::GoOn;
        const Restore active(context_.Run.ExecuteActive, true);
        const RunResult outcome = Nested();

        const MessageId error = context_.ErrorNumber;
        const bool reportable =
            context_.Failed() && (!IsControlCode(error) || (IsCarrierCode(error) && error != Error::FromExtender));
        // A missing label does not count as the statement's failure, and is routed as usual.
        if (!reportable || error == Error::LabelNotFound || error == Error::BreakWithoutLoop) return outcome;
        ErrorState& errors = context_.Errors;
        if (!ReportExecuteError(context_, LoadText(error))) {
            // A carrier code's error was reported already, where it happened, and that report names it.
            if (!IsCarrierCode(error)) errors.ReportedHeading = ErrorHeading(error);
            errors.CarriedError = kUnknownCarriedError;
            return context_.Fail(Error::FromCall);
        }
        context_.ClearError();
        return GoOnAfterError(context_, line_);
    }

    RunResult Structure(Token token) {
        context_.Statement.Outcome = false;
        if (token == Token::Then) return Then();
        if (token == Token::Else) return Else();
        if (token == Token::GoSub && !skipped_) return ResultOf(GoSub());

        context_.Scope.IfResult = Outcome::None;
        switch (token) {
            case Token::If: return If() ? Then() : RunResult::Stop;
            case Token::While: return ResultOf(While());
            case Token::For:
                return ResultOf(skipped_ ? PushSkippedLoop(FrameTag::For) : ExecuteFor(context_, line_, value_));
            case Token::To: return ResultOf(ExecuteTo(context_, line_, value_));
            case Token::ForEach:
                return ResultOf(skipped_ ? PushSkippedLoop(FrameTag::ForEach) : ExecuteForEach(context_, line_));
            case Token::Switch:
            case Token::Select: return ResultOf(Switch());
            case Token::Case: return ResultOf(Case());
            case Token::Break:
                return ResultOf(Leave(StatementClass::Break, kBreakPending, Error::BreakOutsideStructure));
            case Token::Continue:
                return ResultOf(Leave(StatementClass::Continue, kContinuePending, Error::ContinueOutsideStructure));
            case Token::GoSub: return Skip();
            case Token::Return: return skipped_ ? Skip() : Return();
            case Token::End: return ResultOf(EndWithKeyword());
            case Token::EndIf: return ResultOf(End(FrameTag::Then));
            case Token::EndWhile: return ResultOf(End(FrameTag::While));
            case Token::Next:
            case Token::EndFor: return ResultOf(End(FrameTag::For));
            case Token::EndSwitch:
            case Token::EndSelect: return ResultOf(End(FrameTag::Switch));
            default: return context_.Fail(Error::CommandNotDefined);
        }
    }

    /// A float is rounded first; one too large for that counts as true.
    bool IsTrue() {
        if (ValueToInteger(context_, value_)) return value_.Integer != 0;
        return value_.Has(kFloat) || context_.Fail(Error::NotConvertibleToNumber);
    }

    void SkipCondition() {
        TokenState& tokens = context_.Tokens;
        while (!OnlyCommentLeft(context_)) {
            const char* const start = tokens.ParsePointer;
            if (!NextToken(context_)) {
                context_.ClearError();
                tokens.ParsePointer = start + 1;
            } else if (tokens.Is(Token::Then)) {
                return;
            }
        }
    }

    bool If() {
        if (skipped_) {
            SkipCondition();
            return true;
        }
        if (!NextExpression(context_, value_)) return false;
        if (!context_.Tokens.AtEnd() && !context_.Tokens.Is(Token::Then))
            return FailWithHint(context_, Error::ThenNotFound, Hint::CheckCondition);
        const bool holds = IsTrue();
        if (context_.Failed()) return false;
        context_.Scope.IfResult = holds ? Outcome::True : Outcome::False;
        return true;
    }

    /// A Then or an Else with a statement after it. IfResult stays, for an Else on the next line.
    RunResult SingleLineBranch(Outcome runsOn) {
        const Outcome outcome = context_.Scope.IfResult;
        if (outcome == Outcome::None && !skipped_) return context_.Fail(Error::NoIfResult);
        const bool runs = outcome == runsOn && !skipped_;
        Note(StatementClass::SingleLineBranch, runs);
        if (!runs) return RunResult::GoOn;
        const RunResult result = Nested();
        context_.Statement.Outcome = true;
        return result;
    }

    RunResult Then() {
        if (!OnlyCommentLeft(context_)) return SingleLineBranch(Outcome::True);
        const Outcome outcome = std::exchange(context_.Scope.IfResult, Outcome::None);
        if (outcome == Outcome::None && !skipped_) return context_.Fail(Error::NoIfResult);

        const uint8_t skipBits = skipped_ ? kSkipWhole : outcome == Outcome::False ? kSkipBranch : 0;
        Note(skipped_ ? StatementClass::Skipped : StatementClass::Then, skipBits == 0);
        if (!stack_.Push(FrameTag::Then, line_.Position, line_.Position.Offset, skipBits))
            return context_.Fail(Error::NestingTooComplex);
        return RunResult::GoOn;
    }

    RunResult Else() {
        if (!OnlyCommentLeft(context_)) return SingleLineBranch(Outcome::False);
        context_.Scope.IfResult = Outcome::None;
        StructFrame* frame = stack_.Top();
        if (!frame) return context_.Fail(Error::NoOpenStructure);
        if (frame->Tag != FrameTag::Then) return context_.Fail(Error::ElseWithoutIf);

        frame->Tag = FrameTag::Else;
        if (frame->SkipBits & ~kSkipBranch) return Skip();
        frame->SkipBits ^= kSkipBranch;
        Note(StatementClass::Else, frame->SkipBits == 0);
        return RunResult::GoOn;
    }

    bool PushSkippedLoop(FrameTag tag) {
        Skip();
        return PushLoop(context_, tag, tag == FrameTag::For ? ScriptPosition{nullptr, 0} : line_.Position, 0,
                        kSkipWhole);
    }

    /// Evaluates the expression that makes up the rest of the line.
    bool EvaluateRest() { return NextExpression(context_, value_) && RequireEndOfLine(context_); }

    bool While() {
        Note(StatementClass::While);
        if (skipped_) return PushLoop(context_, FrameTag::While, line_.Position, line_.Position.Offset, kSkipWhole);
        if (OnlyCommentLeft(context_)) return context_.Fail(Error::IncompleteStatement);
        const bool holds = EvaluateRest() && IsTrue();
        Note(StatementClass::While, holds);
        return !context_.Failed() &&
               PushLoop(context_, FrameTag::While, line_.Position, line_.Position.Offset, holds ? 0 : kSkipBranch);
    }

    bool Switch() {
        Note(StatementClass::Switch);
        if (skipped_) return PushLoop(context_, FrameTag::Switch, line_.Position, 0, kSkipWhole);
        if (!EvaluateRest()) return false;
        if (value_.Flags == kFloat || !ValueToInteger(context_, value_))
            return context_.Fail(Error::SwitchNeedsInteger);
        Note(StatementClass::Switch);
        return PushLoop(context_, FrameTag::Switch, line_.Position, value_.Integer, kSkipBranch);
    }

    bool Case() {
        Note(StatementClass::Case);
        StructFrame* frame = stack_.Top();
        if (!frame || frame->Tag != FrameTag::Switch) return context_.Fail(Error::CaseWithoutSwitch);
        if (frame->SkipBits != kSkipBranch && frame->SkipBits != kContinuePending) return true;

        if (!EvaluateRest()) return false;
        if (!ValueToInteger(context_, value_)) return context_.Fail(Error::SwitchNeedsInteger);
        if (value_.Integer == frame->ReEntry) frame->SkipBits = 0;
        Note(StatementClass::Case, frame->SkipBits == 0);
        return true;
    }

    /// Break and Continue skip to the end of the innermost structure; each EndIf passes them outwards.
    bool Leave(StatementClass kind, SkipBit pending, MessageId outsideLoop) {
        Note(kind, !skipped_);
        if (!stack_.InLoop || !stack_.Top()) return context_.Fail(outsideLoop);
        if (!skipped_) stack_.Top()->SkipBits = pending;
        return true;
    }

    bool EndWithKeyword() {
        if (!NextToken(context_)) return false;
        switch (context_.Tokens.Current.Number) {
            case Token::If: return End(FrameTag::Then);
            case Token::While: return End(FrameTag::While);
            case Token::For: return End(FrameTag::For);
            case Token::Switch:
            case Token::Select: return End(FrameTag::Switch);
            default: return context_.Fail(Error::UnidentifiedEnd);
        }
    }

    /// `family` is Then for both parts of an If, and For for ForEach too.
    bool End(FrameTag family) {
        Note(StatementClass::End);
        StructFrame* frame = stack_.Top();
        if (!frame) return context_.Fail(Error::NoOpenStructure);
        const FrameTag tag = frame->Tag;
        if (family != (tag == FrameTag::Else ? FrameTag::Then : tag == FrameTag::ForEach ? FrameTag::For : tag)) {
            return context_.Fail(Error::EndMismatch);
        }
        if (family == FrameTag::Then) return EndIf(frame->SkipBits & (kBreakPending | kContinuePending));

        const bool repeats = family != FrameTag::Switch && (frame->SkipBits & ~kContinuePending) == 0;
        if (repeats) line_.ReadPosition = frame->ReEntry;
        if (repeats && family == FrameTag::For) {
            frame->SkipBits = 0;  // a For keeps its frame, where a While pushes a new one
        } else {
            stack_.InLoop = frame->SavedInLoop;
            CutStructures(context_, stack_.Depth() - 1);
        }
        return true;
    }

    bool EndIf(uint8_t pending) {
        stack_.Pop();
        if (pending == 0) return true;
        if (!stack_.Top()) return context_.Fail(Error::BreakWithoutLoop);
        stack_.Top()->SkipBits |= pending;
        return true;
    }

    bool GoSub() {
        Note(StatementClass::GosubOrReturn, true);
        if (!ReadLabel()) return false;
        const std::string_view label = context_.Tokens.Spelling();
        return NextToken(context_) && RequireEndOfLine(context_) &&
               GosubToLabel(context_, line_, label, GosubKind::Statement);
    }

    RunResult Return() {
        const bool hasValue = !OnlyCommentLeft(context_);
        value_.SetInteger(0);
        const bool evaluated = !hasValue || EvaluateRest();
        Note(StatementClass::GosubOrReturn);
        context_.Statement.GosubHandlerKind = GosubKind::Statement;
        if (!evaluated) return RunResult::Stop;

        for (size_t depth = stack_.Depth(); depth > 0; --depth) {
            const StructFrame& frame = stack_.Frames()[depth - 1];
            if (frame.Tag == FrameTag::Call || frame.Tag == FrameTag::Function) break;
            if (!frame.IsGosub()) continue;
            if (hasValue) return context_.Fail(Error::ValueFromGosub);

            line_.ReadPosition = frame.ReEntry;
            stack_.InLoop = frame.SavedInLoop;
            context_.Scope.IfResult = frame.Tag == FrameTag::Gosub            ? Outcome::None
                                      : frame.Tag == FrameTag::GosubAfterTrue ? Outcome::True
                                                                              : Outcome::False;
            CutStructures(context_, depth - 1);
            return RunResult::GoOn;
        }
        return RunResult::Return;
    }

    InterpreterContext& context_;
    RunningLine& line_;
    Value& value_;
    StructureStack& stack_;
    const bool skipped_;
};

}  // namespace

RunResult ExecuteStatement(InterpreterContext& context, RunningLine& line, Value& value) {
    return Statement(context, line, value).Execute();
}

bool JumpToLabel(InterpreterContext& context, RunningLine& line, std::string_view label) {
    const auto position = line.Buffer.FindLabel(label);
    if (!position) return context.Fail(Error::LabelNotFound);
    line.ReadPosition = *position;
    return true;
}

bool GosubToLabel(InterpreterContext& context, RunningLine& line, std::string_view label, GosubKind kind) {
    StructureStack& stack = context.Run.Structures;
    const Outcome outcome = context.Scope.IfResult;
    const FrameTag tag = outcome == Outcome::None   ? FrameTag::Gosub
                         : outcome == Outcome::True ? FrameTag::GosubAfterTrue
                                                    : FrameTag::GosubAfterFalse;
    if (!stack.Push(tag, line.Position, line.ReadPosition)) return context.Fail(Error::NestingTooComplex);
    if (!JumpToLabel(context, line, label)) {
        stack.Pop();
        return false;
    }
    stack.InLoop = false;
    context.Scope.IfResult = Outcome::None;
    context.Statement = {StatementClass::GosubOrReturn, true, context.Statement.FrameSkipBits, kind};
    return true;
}

void CutStructures(InterpreterContext& context, size_t depth) {
    StructureStack& stack = context.Run.Structures;
    while (stack.Depth() > depth) {
        if (stack.Top()->Tag == FrameTag::ForEach) AbandonForEach(context, *stack.Top());
        stack.Pop();
    }
}

}  // namespace zor
