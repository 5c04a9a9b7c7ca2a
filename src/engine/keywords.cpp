#include "engine/keywords.h"

#include <cstring>

#include "engine/functions.h"

namespace zor {
namespace {

constexpr uint32_t FloatConstant(uint32_t number) {
    return kFloatConstant | number;
}

constexpr uint32_t TextConstant(uint32_t number) {
    return kTextConstant | number;
}

constexpr KeywordRecord MakeKeyword(Token token, std::string_view name, KeywordKind kind, int64_t value = 0) {
    KeywordRecord record{static_cast<uint32_t>(token), kind, 0, static_cast<uint32_t>(value), 0, {}};
    for (const char c : name) record.Name[record.NameLength++] = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return record;
}

constexpr KeywordRecord MakeFunction(Token token, std::string_view name, std::string_view signature) {
    if (signature == "...") return MakeKeyword(token, name, kFunction, kVariadic);

    constexpr std::string_view kLetterOfCode = "isdacwunb------v";
    KeywordRecord record = MakeKeyword(token, name, kFunction);
    uint32_t count = 0;
    for (const char letter : signature) {
        if (letter != '|') record.Signature |= uint64_t{kLetterOfCode.find(letter)} << (4 * count++);
    }
    const auto required = static_cast<uint32_t>(std::min(signature.find('|'), signature.size()));
    record.Value = required | (count - required) << 8;
    return record;
}

constinit KeywordRecord builtinKeywords[] = {
#define KEYWORD(name, spelling, kind) MakeKeyword(Token::name, spelling, k##kind),
#define CONSTANT(name, value) MakeKeyword(Token::At_##name, "@" #name, kConstant, value),
#define FUNCTION(name, signature) MakeFunction(Token::name, #name, signature),
#define INTERNAL(name, spelling, signature) MakeFunction(Token::name, spelling, signature),
#include "resources/keywords.inc"
};

static_assert(Token::OleObject == Token{26} && Token::About == Token{130} && Token::Call == Token{217} &&
              Token::If == Token{370} && Token::While == Token{576} && Token::BuiltinCount == Token{625});

std::string_view NameOf(const KeywordRecord& record) {
    return {record.Name, std::min<size_t>(record.NameLength, sizeof record.Name)};
}

struct BuiltinIndex {
    std::unordered_map<std::string_view, Token> Words;
    std::vector<Token> Operators;  // longest first

    BuiltinIndex() {
        for (const KeywordRecord& record : builtinKeywords) {
            const auto token = static_cast<Token>(record.Token);
            if (IsAlpha(record.Name[0]) || record.Name[0] == '@') {
                Words.emplace(NameOf(record), token);
            } else if (record.NameLength > 0) {
                Operators.push_back(token);
            }
        }
        std::ranges::sort(Operators, std::greater{},
                          [](Token token) { return builtinKeywords[token - Token{}].NameLength; });
    }
};

const BuiltinIndex& Index() {
    static const BuiltinIndex index;
    return index;
}

std::optional<Token> FindIn(std::span<const KeywordRecord> table, Token first, std::string_view name) {
    const auto found = std::ranges::find(table, name, NameOf);
    if (found == table.end()) return std::nullopt;
    return first + (found - table.begin());
}

}  // namespace

std::span<KeywordRecord> BuiltinKeywords() {
    return builtinKeywords;
}

const KeywordRecord& KeywordOf(const InterpreterContext& context, Token token) {
    static constexpr KeywordRecord kGone = MakeKeyword(Token::None, "", kFunction);
    const auto entry = [](std::span<const KeywordRecord> table, size_t index) -> const KeywordRecord& {
        return index < table.size() ? table[index] : kGone;
    };

    if (token < Token::FirstHost) return entry(builtinKeywords, token - Token{});
    if (IsHostToken(token)) return entry(context.Host.Keywords, token - Token::FirstHost);
    if (!IsUdfToken(token)) return entry(context.ExtenderFunctions, token - Token::FirstExtender);
    const size_t index = token - Token::FirstUdf;
    return index < context.Functions.size() ? context.Functions[index]->Keyword : kGone;
}

std::optional<Token> LookupKeyword(const InterpreterContext& context, std::string_view word) {
    if (const auto builtin = Index().Words.find(word); builtin != Index().Words.end()) return builtin->second;
    if (const auto function = FindUdf(context, word)) return Token::FirstUdf + *function;
    if (const auto extender = FindIn(context.ExtenderFunctions, Token::FirstExtender, word)) return extender;
    return FindHostKeyword(context, word);
}

std::optional<Token> LookupOperator(const char* text) {
    for (const Token token : Index().Operators) {
        const KeywordRecord& record = builtinKeywords[token - Token{}];
        if (record.Name[0] != text[0]) continue;
        if (EqualNoCase(std::string_view(text, strnlen(text, record.NameLength)), NameOf(record))) return token;
    }
    return std::nullopt;
}

std::optional<Token> FindHostKeyword(const InterpreterContext& context, std::string_view name) {
    return FindIn(context.Host.Keywords, Token::FirstHost, name);
}

}  // namespace zor
