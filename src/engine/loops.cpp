#include "engine/loops.h"

#include "engine/evaluator.h"
#include "engine/operators.h"
#include "engine/services.h"
#include "engine/variables.h"

namespace zor {
namespace {

/// Makes the value a plain number, without texts.
bool RequireCounter(InterpreterContext& context, ValueFields& value) {
    if (value.Flags == kInteger) return true;
    if (!ValueToNumber(context, value)) return context.Fail(Error::ForCounterNotNumber);
    const ValueFields number = value;
    FreeValue(context, value);
    InitValue(value, number.Integer);
    value.Float = number.Float;
    value.Flags = number.Flags & (kInteger | kFloat);
    return true;
}

bool ReadLoopVariable(InterpreterContext& context, MessageId syntaxError, VariableName& name) {
    if (!NextToken(context)) return false;
    if (context.Tokens.AtEnd()) return context.Fail(Error::IncompleteStatement);
    if (context.Tokens.Current.Kind != TokenKind::Variable) return context.Fail(syntaxError);
    name = VariableName::FromScript(context.Tokens.Spelling());
    return true;
}

bool StoreLoopVariable(InterpreterContext& context, const VariableName& name, Value& value) {
    const Slot slot = context.Variables->Declare(name);
    if (slot == kNoSlot) return context.Fail(Error::OutOfVariables);
    MoveValue(context, value, (*context.Variables)[slot]);
    return true;
}

/// Evaluates the To clause, counts on if asked to, and tells whether the body is to run.
bool TestCounter(InterpreterContext& context, const StructFrame& frame, bool countOn, Value& counter) {
    Value limit(context), step(context, 1);
    if (!NextExpression(context, limit) || !RequireCounter(context, limit)) return false;

    VariableTable& table = *context.Variables;
    const Slot slot = table.Find(frame.LoopVariable);
    if (slot == kNoSlot) return context.Fail(Error::ForCounterNotNumber);
    const auto pin = table.Pin(slot);
    if (!RequireCounter(context, table[slot]) || !counter.Load(table, slot)) return false;

    const bool hasStep = context.Tokens.Is(Token::By);
    if (hasStep && !NextExpression(context, step)) return false;
    if (!RequireEndOfLine(context) || !RequireCounter(context, step)) return false;
    const bool countsDown = step.Has(kInteger) ? step.Integer < 0 : step.Float < 0;

    if (countOn) {
        if (!ApplyBinaryOperator(context, Token::Plus, counter, step)) return false;
        FreeValue(context, table[slot]);
        static_cast<ValueFields&>(table[slot]) = counter;
    }
    return CompareValues(context, countsDown ? Token::LessEqual : Token::GreaterEqual, limit, counter) && limit.Integer;
}

bool EnterOrEnd(InterpreterContext& context, RunningLine& line, StructFrame& frame, bool enter) {
    context.Statement.Class = StatementClass::Loop;
    context.Statement.Outcome = enter;
    if (context.Failed()) {
        line.FailedLoop = &frame;
        return false;
    }
    frame.SkipBits = enter ? 0 : kSkipBranch;
    return true;
}

struct CollectionVariable {
    VariableTable* Table = nullptr;
    Slot Index = kNoSlot;

    bool Exists() const { return Index != kNoSlot; }
    bool IsTemporary() const { return Exists() && (*Table)[Index].Has(kTemporary); }
};

CollectionVariable CollectionOf(const InterpreterContext& context, const StructFrame& frame) {
    VariableTable* table = FindTable(context, frame.CollectionTable);
    return {table, table ? table->Find(frame.Collection) : kNoSlot};
}

void ForgetCollection(InterpreterContext& context, StructFrame& frame) {
    const CollectionVariable collection = CollectionOf(context, frame);
    frame.CollectionTable = kNoTable;
    if (collection.IsTemporary()) collection.Table->Drop(context, collection.Index);
}

/// What tells one collection expression from another: its text, and where a leading '*' points now.
uint32_t CollectionKey(InterpreterContext& context, std::string_view expression) {
    std::string key(expression);
    if (expression.starts_with('*')) {
        const std::string_view rest = TrimLeft(expression.substr(1));
        const VariableRecord* pointer = FindVariable(context, rest.substr(0, rest.find_first_of("[.")));
        if (pointer) key += TextOf<char>(context, *pointer);
    }
    return VariableName::Hash(key);
}

/// A name for the hidden variable of the loop in `frame` that no variable of the table has. A script that the host
/// runs from inside another uses the same frames, and must not take the hidden variables of the other's loops.
VariableName FreeTemporaryName(InterpreterContext& context, const StructFrame& frame) {
    for (int64_t number = HandleToInt(&frame);; ++number) {
        VariableName name("@tempcolvar" + IntToText(number));
        if (!FindVariable(context, name.view())) return name;
    }
}

/// Evaluates the collection and notes its variable in the frame. One that is in no variable gets a hidden one.
bool EvaluateCollection(InterpreterContext& context, StructFrame& frame) {
    ForgetCollection(context, frame);
    Value value(context);
    if (!NextExpression(context, value) || !RequireEndOfLine(context)) return false;

    if (value.IsFromVariable() && SourceOf(context, value)) {
        frame.CollectionTable = value.SourceTable;
        frame.Collection = VariableName::FromScript((*FindTable(context, value.SourceTable))[value.SourceIndex].Name);
        return true;
    }
    frame.CollectionTable = context.Variables->Id;
    frame.Collection = FreeTemporaryName(context, frame);
    if (!DefineVariable(context, frame.Collection.view(), value)) return false;
    FindVariable(context, frame.Collection.view())->Flags |= kTemporary;
    return true;
}

bool FetchElement(InterpreterContext& context, StructFrame& frame) {
    if (!NextWord(context) || !EqualNoCase(context.Tokens.Spelling(), "in") || OnlyCommentLeft(context)) {
        return context.Fail(Error::ForEachSyntax);
    }
    const uint32_t key = CollectionKey(context, context.Tokens.ParsePointer);
    const bool sameExpression = std::exchange(frame.CollectionKey, key) == key;
    if (!sameExpression) frame.Walk.reset();
    if (!(sameExpression && CollectionOf(context, frame).IsTemporary()) && !EvaluateCollection(context, frame))
        return false;

    const CollectionVariable variable = CollectionOf(context, frame);
    Value collection(context), element(context);
    if (collection.Load(*variable.Table, variable.Index) && ForEachComFetch(context, collection, frame.Walk, element) &&
        StoreLoopVariable(context, frame.LoopVariable, element)) {
        return true;
    }
    AbandonForEach(context, frame);
    return false;
}

}  // namespace

StructFrame* PushLoop(InterpreterContext& context, FrameTag tag, const ScriptPosition& line, int32_t reEntry,
                      uint8_t skipBits) {
    StructFrame* frame = context.Run.Structures.Push(tag, line, reEntry, skipBits);
    if (!frame) return context.Fail(Error::NestingTooComplex);
    context.Run.Structures.InLoop = true;
    return frame;
}

bool ExecuteFor(InterpreterContext& context, RunningLine& line, Value& counter) {
    const TokenState& tokens = context.Tokens;
    VariableName name;
    if (!ReadLoopVariable(context, Error::ForSyntax, name) || !NextToken(context)) return false;
    if (!tokens.Is(Token::Assign)) return context.Fail(Error::ForSyntax);

    Value start(context);
    if (!NextExpression(context, start) || !RequireCounter(context, start) || !StoreLoopVariable(context, name, start))
        return false;
    if (!tokens.Is(Token::To)) return context.Fail(Error::ForSyntax);

    const auto toClause = static_cast<int32_t>(line.Position.Offset + line.Columns.Written(tokens.Current.Begin));
    StructFrame* frame = PushLoop(context, FrameTag::For, line.Position, toClause, 0);
    if (!frame) return false;
    frame->LoopVariable = name;
    return EnterOrEnd(context, line, *frame, TestCounter(context, *frame, false, counter));
}

bool ExecuteTo(InterpreterContext& context, RunningLine& line, Value& counter) {
    context.Statement.Class = StatementClass::Loop;
    StructFrame* frame = context.Run.Structures.Top();
    if (!frame || frame->Tag != FrameTag::For) return context.Fail(Error::MisplacedTo);
    if (frame->SkipBits == 0) return EnterOrEnd(context, line, *frame, TestCounter(context, *frame, true, counter));
    frame->SkipBits = kSkipWhole;
    return true;
}

bool ExecuteForEach(InterpreterContext& context, RunningLine& line) {
    context.Statement.Class = StatementClass::Loop;
    VariableName name;
    if (!ReadLoopVariable(context, Error::ForEachSyntax, name)) return false;

    StructFrame* frame = context.Run.Structures.Top();
    if (!frame || frame->Tag != FrameTag::ForEach || frame->ReEntry != line.Position.Offset) {
        frame = PushLoop(context, FrameTag::ForEach, line.Position, line.Position.Offset, 0);
        if (!frame) return false;
    }
    frame->LoopVariable = name;
    return EnterOrEnd(context, line, *frame, FetchElement(context, *frame));
}

void AbandonForEach(InterpreterContext& context, StructFrame& frame) {
    const Restore error(context.ErrorNumber, Error::None);
    frame.Walk.reset();
    ForgetCollection(context, frame);
}

}  // namespace zor
