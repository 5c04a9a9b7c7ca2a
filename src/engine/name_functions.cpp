// The built-ins that take a variable's name instead of its value.
#include "engine/array.h"
#include "engine/errors.h"
#include "engine/evaluator.h"
#include "engine/pointers.h"
#include "engine/services.h"
#include "engine/variables.h"

namespace zor {
namespace {

struct NamedVariable {
    bool IsName = false;
    VariableTable* Table = nullptr;  // null for a pointer that leads nowhere
    Slot Index = kNoSlot;
};

/// Reads `name` or `*name`, and the token after it.
NamedVariable ReadNamedVariable(InterpreterContext& context) {
    const TokenState& tokens = context.Tokens;
    if (!NextToken(context)) return {};
    const bool viaPointer = tokens.Is(Token::Star);
    if (viaPointer && !NextToken(context, NewName::Leave)) return {};

    NamedVariable named{tokens.Current.Kind == TokenKind::Variable, context.Variables, tokens.VariableSlot};
    if (named.IsName && viaPointer) {
        const auto target = named.Index == kNoSlot ? std::nullopt : PointerIn(context, (*named.Table)[named.Index]);
        context.ClearError();
        named.Table = target ? target->Table : nullptr;
        named.Index = target ? target->Find() : kNoSlot;
    }
    NextToken(context);
    return named;
}

bool DoDrop(InterpreterContext& context, Value& result) {
    result.SetInteger(1);
    do {
        const NamedVariable named = ReadNamedVariable(context);
        if (context.Failed()) return false;
        if (!named.IsName) return context.Fail(Error::DropNeedsVariable);
        if (named.Table) named.Table->Drop(context, named.Index);
    } while (context.Tokens.Is(Token::Comma));
    return true;
}

void Describe(Token function, const ValueFields& value, Value& result) {
    if (function == Token::ObjectTypeGet) {
        result.SetText(value.Has(kComValue) ? VariantTypeText(value) : "");
    } else if (!value.Has(kAnyValue)) {
        result.SetInteger(0);
    } else {
        result.SetInteger(function == Token::IsDefined ? 1 : value.Flags & 0xFFFF);
    }
}

bool DescribeElement(InterpreterContext& context, Token function, const NamedVariable& named, Value& result) {
    const VariableRecord& variable = (*named.Table)[named.Index];
    if (variable.Has(kArray)) {
        const HeldArray array(context, variable.Array);
        if (const ArrayElement* element = ParseSubscripts(context, array.get())) Describe(function, *element, result);
    } else if (Value element(context); ReadElement(context, *named.Table, named.Index, element)) {
        Describe(function, element, result);
    }
    return !context.Failed() && NextToken(context);
}

/// IsDefined, VarType and ObjectTypeGet.
bool Inspect(InterpreterContext& context, Token function, Value& result) {
    const NamedVariable named = ReadNamedVariable(context);
    if (context.Failed()) return false;

    const bool usable = named.IsName && named.Table;
    if (!usable && function != Token::ObjectTypeGet) {
        result.SetInteger(-1);
    } else if (!usable || named.Index == kNoSlot) {
        Describe(function, {}, result);
    } else {
        const VariableRecord& variable = (*named.Table)[named.Index];
        const bool isArray = variable.Has(kArray) || variable.HasComArray();
        if (isArray && context.Tokens.Is(Token::OpenBracket)) return DescribeElement(context, function, named, result);
        Describe(function, variable, result);
    }
    return !context.Failed();
}

Failure FailPointer(InterpreterContext& context, MessageId hint) {
    return FailWithHint(context, Error::PointerError, hint);
}

bool ReadPointerName(InterpreterContext& context, NewName newName) {
    if (!NextToken(context, newName)) return false;
    return context.Tokens.Current.Kind == TokenKind::Variable || FailPointer(context, Hint::NotAVariableName);
}

bool DoMakePointer(InterpreterContext& context, Value& result) {
    if (!NextToken(context, NewName::DeclareAsSet)) return false;
    if (context.Tokens.Current.Kind != TokenKind::Variable) return context.Fail(Error::MakePointerNeedsName);
    return result.SetText(MakePointerText(*context.Variables, context.Tokens.VariableSlot)) && NextToken(context);
}

bool DoPtrGlobalDefine(InterpreterContext& context, Value& result) {
    VariableTable& table = *context.Variables;
    if (table.Id != 0) return FailPointer(context, Hint::GlobalOnlyInMainScript);
    if (!ReadPointerName(context, NewName::DeclareAsSet)) return false;
    const Slot slot = context.Tokens.VariableSlot;
    if (table[slot].Flags == kDeclared) table[slot].Flags = kInteger;
    table[slot].IsGlobal = true;
    return result.SetText(MakePointerText(table, slot)) && NextToken(context);
}

bool DoPtrGlobal(InterpreterContext& context, bool onlyTest, Value& result) {
    if (!ReadPointerName(context, NewName::Leave)) return false;
    const VariableTable& globals = *context.VarFrames[0];
    const Slot slot = globals.Find(VariableName::FromScript(context.Tokens.Spelling()));
    const bool assigned = slot != kNoSlot && globals[slot].Flags != kDeclared;

    if (onlyTest) {
        result.SetInteger(assigned && globals[slot].IsGlobal);
        return NextToken(context);
    }
    if (!assigned) return FailPointer(context, Hint::VariableNotFound);
    if (!globals[slot].IsGlobal) return FailPointer(context, Hint::NotAGlobal);
    return result.SetText(MakePointerText(globals, slot)) && NextToken(context);
}

/// The variable lives in the main table, under a name that only the running function forms.
bool DoPtrPersistent(InterpreterContext& context, Value& result) {
    if (!ReadPointerName(context, NewName::Leave)) {
        return context.ErrorNumber == Error::NameTooLong && FailPointer(context, Hint::PersistentNameTooLong);
    }
    const std::string name = Format("?%02x__", context.Run.CurrentUdf) + TokenText(context);
    if (name.size() > kMaxNameLength) return FailPointer(context, Hint::PersistentNameTooLong);
    if (!NextToken(context)) return false;
    if (!context.Tokens.Is(Token::Comma)) return context.Fail(Error::WrongArgumentCount);

    Value initial(context);
    if (!NextExpression(context, initial)) return false;
    VariableTable& globals = *context.VarFrames[0];
    const Slot slot = globals.Declare(VariableName::FromScript(name));
    if (slot == kNoSlot) return context.Fail(Error::OutOfVariables);
    if (globals[slot].Flags == kDeclared && !CopyValue(context, initial, globals[slot])) return false;
    return result.SetText(MakePointerText(globals, slot));
}

bool Run(InterpreterContext& context, Token function, Value& result) {
    switch (function) {
        case Token::Drop: return DoDrop(context, result);
        case Token::IsDefined:
        case Token::VarType:
        case Token::ObjectTypeGet: return Inspect(context, function, result);
        case Token::MakePointer: return DoMakePointer(context, result);
        case Token::PtrGlobalDefine: return DoPtrGlobalDefine(context, result);
        case Token::PtrGlobal: return DoPtrGlobal(context, false, result);
        case Token::PtrGlobalTest: return DoPtrGlobal(context, true, result);
        case Token::PtrPersistent: return DoPtrPersistent(context, result);
        default: return context.Fail(Error::FunctionNotDefined);
    }
}

}  // namespace

bool CallNameFunction(InterpreterContext& context, Token function, Value& result) {
    return Run(context, function, result) && RequireCloseParen(context);
}

}  // namespace zor
