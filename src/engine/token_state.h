// Where the tokenizer stands. engine/tokenizer.h has the functions that move it.
#pragma once

#include <vector>

#include "engine/keywords.h"
#include "engine/records.h"

namespace zor {

enum class TokenKind : uint8_t { End, Keyword, Variable, Integer, String, Float };

/// A token as numbers and positions in its line; it holds none of the text.
struct Lexeme {
    TokenKind Kind = TokenKind::End;
    /// A name followed by subscripts and a period: a member access, if the variable holds an array.
    bool MayBeMemberAccess = false;
    /// A string without doubled quotes, whose content stands in the line as it is.
    bool IsVerbatim = false;
    Token Number = Token::None;  // None unless it is a keyword
    uint32_t Begin = 0, End = 0;
    union {
        int32_t Integer = 0;
        uint32_t NameHash;
        uint32_t ContentLength;  // of a verbatim string
    };
};

/// The tokens of one line that have been read before.
struct LexemeCache {
    uint32_t KeywordGeneration = 0;
    std::vector<uint16_t> IndexAt;  // by the position that reading starts from: 1 + an index, or 0
    std::vector<Lexeme> Lexemes;
};

struct TokenState {
    const char* Line = "";
    const char* ParsePointer = "";  // the next character to read
    LexemeCache* Cache = nullptr;
    Lexeme Current;
    Slot VariableSlot = kNoSlot;  // of a Variable token, in the current table
    /// The member access that is the current token stood after a '*': its first name holds a pointer.
    bool MemberViaPointer = false;
    /// Where the operand that opens an expression statement begins. Only a member access there may be assigned to.
    uint32_t StatementBegin = UINT32_MAX;

    bool Is(Token token) const { return Current.Number == token; }
    bool AtEnd() const { return Current.Kind == TokenKind::End; }
    /// The token as it is written in the line.
    std::string_view Spelling() const { return {Line + Current.Begin, Current.End - Current.Begin}; }
};

}  // namespace zor
