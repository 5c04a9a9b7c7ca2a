// Reads a line token by token. The state is context.Tokens; errors go into the context.
#pragma once

#include "engine/context.h"

namespace zor {

/// What becomes of a name that is no variable yet.
enum class NewName {
    Declare,       // a variable without a value
    DeclareAsSet,  // a variable holding -1, for a pointer to point at
    Leave,         // nothing; VariableSlot is kNoSlot
};

/// Reads the next token. False on an error.
bool NextToken(InterpreterContext& context, NewName newName = NewName::Declare);

/// Reads a bare word of letters, digits, '@' and '_' as a String token, or gives the End token.
bool NextWord(InterpreterContext& context);

/// Moves the parse pointer back to where the current token began.
void PutBack(InterpreterContext& context);

/// Passes over blanks and TABs, and gives the parse pointer.
const char* SkipBlanks(InterpreterContext& context);

/// Passes over blanks and TABs; true when only a comment, or nothing, is left.
bool OnlyCommentLeft(InterpreterContext& context);

/// The current token's text: a string's content, a variable's name in lower case, else its spelling.
std::string TokenText(const InterpreterContext& context);

/// A letter, a digit, '@' or '_'.
inline bool IsWordCharacter(char c) {
    return IsAlphanumeric(c) || c == '@' || c == '_';
}

}  // namespace zor
