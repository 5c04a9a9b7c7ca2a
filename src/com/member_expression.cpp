// Member expressions: `object.Member(arguments).Member`, and as a statement `object.Member = value`.
// The token holds the first name and the names that follow it without a break; the rest is read from the line.
#include <forward_list>

#include "com/member_call.h"
#include "com/subscripts.h"
#include "engine/evaluator.h"
#include "engine/pointers.h"
#include "engine/variables.h"

namespace zor {
namespace {

class MemberExprParser {
public:
    explicit MemberExprParser(InterpreterContext& context)
        : context_(context),
          tokens_(context.Tokens),
          path_(tokens_.Spelling()),
          viaPointer_(tokens_.MemberViaPointer),
          isStatement_(tokens_.Current.Begin == tokens_.StatementBegin) {}

    bool Evaluate(Value& result) {
        // The operand keeps the aggregate and its events alive, whatever a handler does to the variable.
        Value root(context_);
        const CComObjectAg* object = ResolveRoot(root) ? ObjectFromVariant(context_, root) : nullptr;
        if (!object) return false;
        return object->Holder ? CallMembers(*object->Holder, result) : ReadConstant(*object->Constants, result);
    }

private:
    std::string_view TakeFromPath() {
        const std::string_view name = path_.substr(0, path_.find('.'));
        path_.remove_prefix(std::min(name.size() + 1, path_.size()));
        return name;
    }

    /// Whether the line goes on with this character, and not with two of it.
    bool NextIsSingle(char c) const {
        const char* next = SkipBlanks(context_);
        return next[0] == c && next[1] != c;
    }

    bool ResolveRoot(Value& root) {
        const VariableTable& table = *context_.Variables;
        const Slot slot = table.Find(VariableName::FromScript(TakeFromPath()));
        if (!RequireValue(context_, slot, !viaPointer_)) return !viaPointer_ && context_.Fail(Error::NoSuchObject);
        if (!root.Load(table, slot)) return false;

        bool pointerPending = viaPointer_;
        if (root.Has(kAnyText) && std::exchange(pointerPending, false) && !Follow(root)) return false;
        if (root.Has(kArray) || root.HasComArray()) {
            if (!ReplaceByElement(context_, root)) return false;
            if (std::exchange(pointerPending, false) && !(ValueToString(context_, root) && Follow(root)))
                return context_.Fail(Error::PointerAccess);
        }
        return !pointerPending || context_.Fail(Error::NotAPointer);
    }

    bool Follow(Value& pointer) {
        const auto target = PointerIn(context_, pointer);
        if (!target) return false;
        const Slot slot = target->Find();
        return slot == kNoSlot ? context_.Fail(Error::NotAPointer) : pointer.Load(*target->Table, slot);
    }

    bool MemberFollows() const { return !path_.empty() || *SkipBlanks(context_) == '.'; }
    bool ArgumentsFollow() const { return path_.empty() && *SkipBlanks(context_) == '('; }

    bool NextMember(std::string& name) {
        if (!MemberFollows()) return context_.Fail(Error::ExpressionContinues);
        if (path_.empty()) {
            ++tokens_.ParsePointer;
            const char* const start = SkipBlanks(context_);
            if (!IsAlpha(*start) && *start != '_') return ReadTokenAsName(name);

            // Not a token of the language: a member's name may be longer than a variable's.
            const char*& end = tokens_.ParsePointer;
            while (IsAlphanumeric(*end) || *end == '_' || *end == '.') ++end;
            path_ = {start, end};
        }
        name = TakeFromPath();
        return true;
    }

    bool ReadTokenAsName(std::string& name) {
        if (!NextToken(context_, NewName::Leave)) return false;
        name = TokenText(context_);
        return !tokens_.AtEnd() || context_.Fail(Error::ExpressionContinues);
    }

    std::wstring Widen(std::string_view name) const { return ToWide(name, context_.Settings.ContextCodePage); }

    bool ReadConstant(const ConstantTable& constants, Value& result) {
        std::string name;
        if (!NextMember(name)) return false;
        if (ArgumentsFollow()) {
            if (!NextToken(context_) || !NextToken(context_)) return false;
            if (!tokens_.Is(Token::CloseParen)) return context_.Fail(Error::WrongArgumentCount);
        }
        if (MemberFollows()) return context_.Fail(Error::ExpressionContinues);

        const auto found = constants.find(name);
        if (found == constants.end() || found->second.vt == VT_EMPTY) return context_.Fail(Error::OleMemberNotFound);
        return SetFromVariant(context_, result, found->second);
    }

    bool CallMembers(ComObjectHolder& root, Value& result) {
        // The whole chain lives until its last call has returned: many objects die with their parent.
        std::forward_list<ComObjectHolder> links;
        for (;;) {
            MemberCall call;
            ServerVariant value;
            if (!ReadCall(call) || !InvokeMember(context_, links.empty() ? root : links.front(), call, value))
                return false;
            if (call.PutValue) return true;
            if (!MemberFollows()) return SetFromVariant(context_, result, value);

            ComPtr next = DispatchOfVariant(value);
            if (!next) return context_.Fail(Error::NotAnObject);
            links.emplace_front(std::move(next));
        }
    }

    bool ReadCall(MemberCall& call) {
        std::string name;
        if (!NextMember(name)) return false;
        call.Name = Widen(name);
        if (ArgumentsFollow() && !(NextToken(context_) && ReadArguments(call))) return false;
        return !path_.empty() || !NextIsSingle('=') || ReadPutValue(call);
    }

    bool ReadPutValue(MemberCall& call) {
        if (!isStatement_) return context_.Fail(Error::AssignmentNotLegal);
        if (!NextToken(context_) || !NextExpression(context_, call.PutValue.emplace(context_))) return false;
        return tokens_.AtEnd() || context_.Fail(Error::ExpressionContinues);
    }

    /// The current token is '(' before and ')' after. Every argument after a "::" has a name.
    bool ReadArguments(MemberCall& call) {
        for (bool named = false; !tokens_.Is(Token::CloseParen);) {
            named |= tokens_.Is(Token::DoubleColon);
            if (!NextWordOrOperand()) return false;
            if (tokens_.Is(Token::Comma)) {
                MemberArgument& missing = call.Arguments.emplace_back(MemberArgument{Value(context_), VT_ERROR});
                SetComValue(context_, missing.Given, Variant(MissingArgument()));
            } else if (!EndsArgument() && !ReadArgument(call, named)) {
                return false;
            }
        }
        return true;
    }

    bool EndsArgument() const {
        return tokens_.Is(Token::Comma) || tokens_.Is(Token::CloseParen) || tokens_.Is(Token::DoubleColon);
    }

    /// The name of a type or a parameter must not become a variable.
    bool NextWordOrOperand() { return NextToken(context_, NewName::Leave); }

    bool ReadArgument(MemberCall& call, bool named) {
        MemberArgument argument{Value(context_), VT_EMPTY};
        if (tokens_.Is(Token::Colon) && !NextWordOrOperand()) return false;
        if (NextIsSingle(':') && !ReadTypePrefix(argument.Prefix)) return false;
        if (named && !ReadArgumentName(call)) return false;

        if (tokens_.Current.Kind == TokenKind::Variable && tokens_.VariableSlot == kNoSlot) {
            PutBack(context_);
            if (!NextToken(context_)) return false;
        }
        if (!ProcessSubExpression(context_, argument.Given)) return false;
        call.Arguments.push_back(std::move(argument));
        return EndsArgument() || context_.Fail(Error::OleCallSyntax);
    }

    bool ReadTypePrefix(VARTYPE& prefix) {
        const auto type = VarTypeFromName(TokenText(context_));
        if (!type) return context_.Fail(Error::UnsupportedVariantType);
        prefix = *type;
        return NextToken(context_) && NextWordOrOperand();
    }

    bool ReadArgumentName(MemberCall& call) {
        const bool isWord = tokens_.Current.Kind == TokenKind::Variable;
        call.ArgumentNames.push_back(Widen(isWord ? std::string(tokens_.Spelling()) : TokenText(context_)));
        if (!NextToken(context_)) return false;
        return tokens_.Is(Token::Assign) ? NextToken(context_) : context_.Fail(Error::BadNamedArgument);
    }

    InterpreterContext& context_;
    TokenState& tokens_;
    std::string_view path_;  // the names that have been taken from the line but not yet used
    const bool viaPointer_;
    const bool isStatement_;
};

}  // namespace

void DoOleObjectCall(InterpreterContext& context, Value& result) {
    MemberExprParser(context).Evaluate(result);
}

}  // namespace zor
