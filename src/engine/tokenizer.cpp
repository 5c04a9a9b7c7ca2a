/*
 * Splits a script line into tokens. NextToken takes a lexeme from the line's cache or has a
 * Scanner build one, moves the parse pointer to its end, and for a variable looks up the slot
 * anew, since the cache holds nothing that depends on variables. Names that are unknown or may be
 * member accesses go on to ResolveUnusualName, which can declare them or read them again. The
 * state is shared through context.Tokens, where Current describes the latest token; PutBack and
 * TokenText work from it.
 */
#include "engine/tokenizer.h"

#include <cstring>

#include "engine/array.h"
#include "engine/pointers.h"
#include "engine/services.h"

namespace zor {
namespace {

/// Turns the text at one position into a Lexeme. What it finds depends on no variable, so it can be cached.
class Scanner {
public:
    // Passing over blanks moves the parse pointer itself, so a scan that fails leaves it at the
    // start of the offending item.
    Scanner(InterpreterContext& context, Lexeme& lexeme)
        : context_(context), lexeme_(lexeme), start_(SkipBlanks(context)), at_(start_) {
        lexeme_ = {};
        lexeme_.Begin = lexeme_.End = static_cast<uint32_t>(start_ - context.Tokens.Line);
    }

    bool Scan() {
        if (*at_ == 0 || *at_ == ';') return true;
        if (IsDigit(*at_) || *at_ == '.') return ScanNumber();
        if (context_.ObserveLookups) ObserveKeywordLookup(context_);
        if (IsAlpha(*at_) || *at_ == '@' || *at_ == '_') return ScanName();
        if (IsQuote(*at_)) return ScanString();

        const auto token = LookupOperator(at_);
        if (!token) return ScanOddFunctionName() || context_.Fail(Error::UnrecognizedItem);
        at_ += KeywordOf(context_, *token).NameLength;
        return FinishKeyword(*token);
    }

    bool ScanWord() {
        if (*at_ == 0 || *at_ == ';') return true;
        if (!IsWordCharacter(*at_)) return context_.Fail(Error::UnrecognizedItem);
        while (IsWordCharacter(*at_)) Step();
        if (Taken().size() > kMaxTextLength) return context_.Fail(Error::WordTooLong);
        return Finish(TokenKind::String);
    }

    /// The names and periods of `object.member.member`.
    bool ScanMemberPath() {
        at_ = start_ + 1;
        while (IsMemberCharacter(*at_) || *at_ == '.') ++at_;
        return FinishKeyword(Token::OleObject);
    }

private:
    static bool IsMemberCharacter(char c) { return IsAlphanumeric(c) || c == '_'; }
    std::string_view Taken() const { return {start_, at_}; }
    // A lead byte right before the terminating zero counts as one byte, or the scan would step
    // over the end of the line.
    void Step() { at_ += IsLeadByte(at_[0]) && at_[1] ? 2 : 1; }

    bool Finish(TokenKind kind) {
        lexeme_.Kind = kind;
        lexeme_.End = lexeme_.Begin + static_cast<uint32_t>(Taken().size());
        return true;
    }

    bool FinishKeyword(Token token) {
        lexeme_.Number = token;
        return Finish(TokenKind::Keyword);
    }

    bool ScanNumber() {
        bool hasPoint = false, hasExponent = false;
        for (;; ++at_) {
            if (*at_ == '.') {
                if (std::exchange(hasPoint, true)) return context_.Fail(Error::TooManyDots);
                // A point needs a digit on one side: "5." and ".5" pass, a lone point does not.
                // Testing at_ > start_ keeps the look back inside the number.
                if (!IsDigit(at_[1]) && !(at_ > start_ && IsDigit(at_[-1])))
                    return context_.Fail(Error::UnrecognizedItem);
            } else if (*at_ == 'e' || *at_ == 'E') {
                if (std::exchange(hasExponent, true)) return context_.Fail(Error::TooManyExponents);
                if (at_[1] == '+' || at_[1] == '-') ++at_;
                if (!IsDigit(at_[1])) return context_.Fail(Error::UnrecognizedItem);
            } else if (!IsDigit(*at_)) {
                break;
            }
        }
        lexeme_.Integer = TextToInt(Taken());
        return Finish(hasPoint || hasExponent ? TokenKind::Float : TokenKind::Integer);
    }

    /// A string that lacks its closing quote ends with the line.
    bool ScanString() {
        const char quote = *at_++;
        lexeme_.IsVerbatim = true;
        // A quote followed by another of its kind is content: both are passed, and the string is
        // no longer verbatim.
        while (*at_ && (at_[0] != quote || at_[1] == quote)) {
            if (*at_ == quote) {
                lexeme_.IsVerbatim = false;
                ++at_;
            }
            Step();
        }
        // Measured before the closing quote is passed: for "abc" the text taken so far has 4
        // characters, less the opening quote 3.
        lexeme_.ContentLength = static_cast<uint32_t>(Taken().size() - 1);
        if (*at_) ++at_;
        return Finish(TokenKind::String);
    }

    /// The name of a script's or an extender's function may hold any character but a blank and '(', so a
    /// call of one can reach beyond the word that has been taken so far.
    bool ScanOddFunctionName() {
        const char* const end = at_ + std::strcspn(at_, " \t(");
        // at_ has not moved when this fails, so the caller can go on from where it was.
        if (end == at_ || end[std::strspn(end, " \t")] != '(') return false;
        const auto token = LookupKeyword(context_, LowerCased(std::string_view(start_, end)));
        if (!token || *token < Token::FirstUdf) return false;
        at_ = end;
        return FinishKeyword(*token);
    }

    bool ScanName() {
        ++at_;
        while (IsMemberCharacter(*at_)) ++at_;
        if (Taken().size() <= kMaxNameLength) {
            if (*at_ == '.') return ScanMemberPath();
            const char* afterSubscripts = *at_ == '[' ? SkipSubscripts(at_) : nullptr;
            // Whether a[1].b is a member access depends on what the variable holds, so this is a
            // mere hint that ResolveUnusualName settles.
            lexeme_.MayBeMemberAccess = afterSubscripts && *afterSubscripts == '.';
        }

        while (IsWordCharacter(*at_)) ++at_;
        const auto keyword = LookupKeyword(context_, LowerCased(Taken()));
        const bool builtin = keyword && *keyword < Token::BuiltinCount;
        // A built-in keyword is taken as it stands. Otherwise the longer name is tried first, so
        // that a call foo-bar(1) of a function foo-bar is not read as foo.
        if (!builtin && ScanOddFunctionName()) return true;
        if (keyword) return FinishKeyword(*keyword);

        while (IsWordCharacter(*at_) || *at_ == '.') ++at_;
        if (Taken().size() > kMaxNameLength) return context_.Fail(Error::NameTooLong);
        lexeme_.NameHash = VariableName::Hash(Taken());
        return Finish(TokenKind::Variable);
    }

    InterpreterContext& context_;
    Lexeme& lexeme_;
    // Must be declared before at_, which is initialized from it.
    const char* const start_;
    const char* at_;
};

[[gnu::noinline]] bool ScanAndCache(InterpreterContext& context, size_t position) {
    TokenState& tokens = context.Tokens;
    if (!Scanner(context, tokens.Current).Scan()) return false;
    if (tokens.Cache && position < tokens.Cache->IndexAt.size()) {
        tokens.Cache->Lexemes.push_back(tokens.Current);
        // The size after the push is 1 + the index, so 0 stays free for a position not read yet.
        // What is stored is the scan's own result, before ResolveUnusualName may change Current,
        // so that decision is made again at every reading.
        tokens.Cache->IndexAt[position] = static_cast<uint16_t>(tokens.Cache->Lexemes.size());
    }
    return true;
}

bool HoldsArray(InterpreterContext& context, const VariableRecord& variable) {
    return variable.Has(kArray) || variable.HasComArray() || IsPointerToArray(context, TextOf<char>(context, variable));
}

[[gnu::noinline]] bool ResolveUnusualName(InterpreterContext& context, NewName newName) {
    TokenState& tokens = context.Tokens;
    VariableTable& table = *context.Variables;
    if (tokens.VariableSlot != kNoSlot) {
        if (!HoldsArray(context, table[tokens.VariableSlot])) return true;
        PutBack(context);
        // Reads the name again from its beginning, now as an OleObject keyword. For a[1].b the
        // path stops at the bracket, so the token is just the a.
        Scanner(context, tokens.Current).ScanMemberPath();
        tokens.ParsePointer = tokens.Line + tokens.Current.End;
        return true;
    }

    if (newName == NewName::Leave) return true;
    tokens.VariableSlot = table.Declare(VariableName::FromScript(tokens.Spelling()));
    if (tokens.VariableSlot == kNoSlot) return context.Fail(Error::OutOfVariables);
    if (newName == NewName::DeclareAsSet) table[tokens.VariableSlot].Flags = kInteger;
    return true;
}

}  // namespace

bool NextToken(InterpreterContext& context, NewName newName) {
    TokenState& tokens = context.Tokens;
    const auto position = static_cast<size_t>(tokens.ParsePointer - tokens.Line);
    const LexemeCache* cache = tokens.Cache;
    if (cache && position < cache->IndexAt.size() && cache->IndexAt[position] != 0) {
        tokens.Current = cache->Lexemes[cache->IndexAt[position] - 1];
    } else if (!ScanAndCache(context, position)) {
        return false;
    }
    tokens.ParsePointer = tokens.Line + tokens.Current.End;
    tokens.MemberViaPointer = false;
    if (tokens.Current.Kind != TokenKind::Variable) return true;

    // Looked up even for a cached token, as the table may have changed since. For other kinds of
    // token VariableSlot keeps its older value.
    tokens.VariableSlot = context.Variables->Find(tokens.Spelling(), tokens.Current.NameHash);
    return (tokens.VariableSlot != kNoSlot && !tokens.Current.MayBeMemberAccess) ||
           ResolveUnusualName(context, newName);
}

bool NextWord(InterpreterContext& context) {
    TokenState& tokens = context.Tokens;
    // Bypasses the cache, which is keyed by position alone and holds the readings of NextToken;
    // there the same letters could be a keyword.
    if (!Scanner(context, tokens.Current).ScanWord()) return false;
    tokens.ParsePointer = tokens.Line + tokens.Current.End;
    return true;
}

void PutBack(InterpreterContext& context) {
    context.Tokens.ParsePointer = context.Tokens.Line + context.Tokens.Current.Begin;
}

const char* SkipBlanks(InterpreterContext& context) {
    const char*& at = context.Tokens.ParsePointer;
    while (IsBlank(*at)) ++at;
    return at;
}

bool OnlyCommentLeft(InterpreterContext& context) {
    const char next = *SkipBlanks(context);
    return next == 0 || next == ';';
}

std::string TokenText(const InterpreterContext& context) {
    const std::string_view spelling = context.Tokens.Spelling();
    const TokenKind kind = context.Tokens.Current.Kind;
    if (kind == TokenKind::Variable) return LowerCased(spelling);
    // A word from NextWord is a String token without quotes, so its spelling is already its
    // content.
    if (kind != TokenKind::String || !IsQuote(spelling[0])) return std::string(spelling);

    std::string content;
    for (size_t at = 1; at < spelling.size(); at += CharLength(spelling, at)) {
        // In "a""b" the quote at 2 is passed over and the one at 3 is added; the quote at 5 is the
        // last character, which ends the loop. A string left open ends with its spelling instead.
        if (spelling[at] == spelling[0] && ++at == spelling.size()) break;
        content += spelling.substr(at, CharLength(spelling, at));
    }
    return content;
}

}  // namespace zor
