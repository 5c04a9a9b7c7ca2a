// The words and operators of the language, and the token numbers by which the engine knows them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "zor/extender.h"

namespace zor {

struct InterpreterContext;

enum class Token : int16_t {
    None = -1,
#define KEYWORD(name, spelling, kind) name,
#define CONSTANT(name, value) At_##name,
#define FUNCTION(name, signature) name,
#define INTERNAL(name, spelling, signature) name,
#include "resources/keywords.inc"
#undef KEYWORD
#undef CONSTANT
#undef FUNCTION
#undef INTERNAL
    BuiltinCount,

    FirstHost = 1000,
    FirstUdf = 4000,
    FirstExtender = 10000,
};

constexpr size_t kMaxHostKeywords = 999;
constexpr size_t kMaxExtenderFunctions = 501;
constexpr size_t kMaxArguments = 16;

constexpr Token operator+(Token first, size_t index) {
    return static_cast<Token>(static_cast<size_t>(first) + index);
}
constexpr size_t operator-(Token token, Token first) {
    return static_cast<size_t>(token) - static_cast<size_t>(first);
}
constexpr bool IsHostToken(Token token) {
    return token >= Token::FirstHost && token < Token::FirstUdf;
}
constexpr bool IsUdfToken(Token token) {
    return token >= Token::FirstUdf && token < Token::FirstExtender;
}

/// KeywordRecord::Kind.
enum KeywordKind : uint32_t {
    kPunctuation = 0,
    kPrefix = 1,  // an operator that can also stand before an operand
    kFunction = 2,
    kConstant = 3,
    kCommand = 4,
    kRelational = 5,
    kNameFunction = 6,  // takes a variable's name, not its value
    kStructure = 8,
    kUnavailable = 0x2000,  // added to the kind of a keyword that the host has switched off
};

enum class ArgTypeCode : uint8_t {
    Integer = 0,
    Ansi = 1,
    Float = 2,
    Array = 3,
    Com = 4,
    Wide = 5,
    ByUnicode = 6,
    ByPlatform = 7,
    ByUnicodeOnNT = 8,
    Any = 15,
};

/// `index` counts from 0.
constexpr ArgTypeCode ArgumentType(const KeywordRecord& function, size_t index) {
    return static_cast<ArgTypeCode>((function.Signature >> (4 * index)) & 0xF);
}
constexpr size_t RequiredArguments(const KeywordRecord& function) {
    return function.Value & 0xFF;
}
constexpr size_t OptionalArguments(const KeywordRecord& function) {
    return (function.Value >> 8) & 0xFF;
}
/// A required count that means: the handler reads its own arguments.
constexpr size_t kVariadic = 0xFF;

/// A constant whose value begins with one of these names a float or a text by its low byte.
constexpr uint32_t kFloatConstant = 0xF0F0F000;
constexpr uint32_t kTextConstant = 0xFFF0F000;

/// The built-in keywords, indexed by token. Only the kinds ever change, and for the whole process.
std::span<KeywordRecord> BuiltinKeywords();

/// The record of any keyword token. One that no longer exists has an empty name.
const KeywordRecord& KeywordOf(const InterpreterContext& context, Token token);

/// The keyword that a whole lower-case word spells: a built-in, else a user-defined function, else an
/// extender's, else the host's.
std::optional<Token> LookupKeyword(const InterpreterContext& context, std::string_view word);

/// The longest operator at the start of `text`.
std::optional<Token> LookupOperator(const char* text);

std::optional<Token> FindHostKeyword(const InterpreterContext& context, std::string_view name);

}  // namespace zor
