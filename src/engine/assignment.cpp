#include "engine/array.h"
#include "engine/error_routing.h"
#include "engine/evaluator.h"
#include "engine/pointers.h"
#include "engine/services.h"

namespace zor {
namespace {

bool Store(InterpreterContext& context, const Value& value, ValueFields& target) {
    if (value.Flags == kInteger && !target.Has(kOwnsSomething)) {
        InitValue(target, value.Integer);
        return true;
    }
    // An object that another variable holds is cloned; a fresh one, or the target's own, stays itself.
    const bool clone = value.Has(kComValue) && value.SourceIndex != kNoSlot && !SameVariantData(value, target);
    return CopyValue(context, value, target, clone ? ComCopy::Clone : ComCopy::Share);
}

/// Evaluates the right side into `result` and stores it. The current token is the '='.
bool AssignRightSide(InterpreterContext& context, VariableRef variable, ValueFields& target, bool isElement,
                     Value& result) {
    if (!NextToken(context)) return false;
    context.Run.PendingAssignment = variable;

    // Scripts that run with errors off rely on a failed assignment leaving 0.
    const auto resetTarget = [&] {
        FreeValue(context, target);
        InitValue(target);
        return false;
    };
    if (!ParseLogical(context, result)) {
        resetTarget();
        if (!AskHandlerForValue(context, result)) return false;
    } else if (!RequireEndOfLine(context)) {
        return resetTarget();
    }

    if (isElement && result.Has(kArray)) {
        context.Fail(Error::EmbeddedArray);
        return resetTarget();
    }
    return Store(context, result, target) ? !context.Failed() : resetTarget();
}

enum class Target { None, Variable, Element, ComElement };

/// What the text at the parse pointer assigns of a variable that has just been named.
Target TargetOf(InterpreterContext& context, const VariableRecord& variable) {
    const char* next = context.Tokens.ParsePointer;
    while (IsBlank(*next)) ++next;
    if (next[0] == '=') return next[1] == '=' ? Target::None : Target::Variable;
    if (next[0] != '[' || !IsArrayElementAssignment(next)) return Target::None;
    return variable.Has(kArray) ? Target::Element : variable.HasComArray() ? Target::ComElement : Target::None;
}

bool Assign(InterpreterContext& context, Target target, VariableTable& table, Slot slot, Value& result) {
    const auto pin = table.Pin(slot);
    if (target == Target::ComElement) {
        WriteSafeArrayElement(context, table, slot, result);
        return !context.Failed();
    }
    if (!NextToken(context)) return false;

    if (target == Target::Variable) {
        if (!AssignRightSide(context, {table.Id, slot}, table[slot], false, result)) return false;
        table.LastAssigned = slot;
        return true;
    }
    const HeldArray array(context, table[slot].Array);
    ArrayElement* element = ParseSubscripts(context, array.get());
    return element && NextToken(context) && AssignRightSide(context, {table.Id, slot}, *element, true, result);
}

/// Reads the pointer in the variable that is the current token, or in the element that follows it.
std::optional<PointerTarget> ReadTargetPointer(InterpreterContext& context) {
    VariableTable& table = *context.Variables;
    const Slot slot = context.Tokens.VariableSlot;
    if (slot != kNoSlot && !table[slot].Has(kArray)) return PointerIn(context, table[slot]);

    Value element(context);
    if (slot == kNoSlot || !NextToken(context) || !context.Tokens.Is(Token::OpenBracket)) {
        context.FailIfClear(Error::NotAPointer);
    } else if (ReadElement(context, table, slot, element)) {
        return PointerIn(context, element);
    }
    return std::nullopt;
}

/// True when the text after `*name` is up to two subscript lists and a single '='.
bool AssignsThroughPointer(const char* text) {
    while (const char* rest = SkipSubscripts(text)) text = rest;
    while (IsBlank(*text)) ++text;
    return text[0] == '=' && text[1] != '=';
}

}  // namespace

bool ProcessExpressionStatement(InterpreterContext& context, Value& result) {
    context.Tokens.StatementBegin = context.Tokens.Current.Begin;
    const Slot slot = context.Tokens.VariableSlot;
    if (context.Tokens.Current.Kind == TokenKind::Variable && slot != kNoSlot) {
        VariableTable& table = *context.Variables;
        const Target target = TargetOf(context, table[slot]);
        if (target != Target::None) return Assign(context, target, table, slot, result);
    }
    return ParseLogical(context, result);
}

bool ProcessPointerStatement(InterpreterContext& context, Value& result) {
    TokenState& tokens = context.Tokens;
    const char* const star = tokens.ParsePointer++;
    if (!NextToken(context, NewName::Leave)) return false;
    if (tokens.Current.Kind != TokenKind::Variable || !AssignsThroughPointer(tokens.ParsePointer)) {
        tokens.StatementBegin = tokens.Current.Begin;
        tokens.ParsePointer = star;
        return NextToken(context) && ParseLogical(context, result);
    }

    const auto pointer = ReadTargetPointer(context);
    if (!pointer) return false;
    const Slot slot = pointer->Find();
    if (slot == kNoSlot) return context.Fail(Error::NotAPointer);
    const Target target = TargetOf(context, (*pointer->Table)[slot]);
    if (target != Target::None) return Assign(context, target, *pointer->Table, slot, result);
    return NextToken(context) && RequireEndOfLine(context);  // subscripts after something that is no array
}

}  // namespace zor
