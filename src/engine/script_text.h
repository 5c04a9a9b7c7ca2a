// Brings the text of a script or a menu file into the form that the engine runs: ANSI, one line feed
// to a line, included files spliced in, and line records that say where each piece came from.
#pragma once

#include "engine/context.h"

namespace zor {

enum class Directive { None, Include, DefineFunction, DefineSubroutine, EndFunction, EndSubroutine };

/// The directive that a line, without its leading blanks, begins with.
Directive DirectiveOf(std::string_view line);
std::string_view SpellingOf(Directive directive);

constexpr bool OpensDefinition(Directive directive) {
    return directive == Directive::DefineFunction || directive == Directive::DefineSubroutine;
}
constexpr bool ClosesDefinition(Directive directive) {
    return directive == Directive::EndFunction || directive == Directive::EndSubroutine;
}

/// A line record is a comment line that gives the file and number of the line after it.
struct LineRecord {
    int32_t Kind;
    int32_t Line;
    std::string_view File;
};
constexpr char kLineRecordMark = '\v';
std::optional<LineRecord> ParseLineRecord(std::string_view line);

/// Encoded scripts begin with a byte from 1 to 3. This system has no reader for them.
bool IsEncodedScript(std::string_view bytes);
/// Reports that an encoded script cannot be run, and answers false.
bool VerifyEncodedScript(InterpreterContext& context, std::string_view name);

/// The text in a file's bytes, up to its terminator: converted if they begin with a UTF-16 byte-order
/// mark. Nothing when that conversion leaves no text.
std::optional<std::string> DecodeScript(std::string_view bytes);

/// CR LF becomes a blank and LF, so that offsets stay; a lone CR becomes LF.
void NormalizeLineEnds(std::string& text);

struct IncludeFailure {
    MessageId Reason;
    std::string Name = {};  // of the file, when the reason is Error::IncludeFailed
};

/// Replaces #include lines by their files and adds line records. `file` names the text, and relative
/// names are tried in `baseDirectory` (empty, or ending in a backslash) first. Gives what went wrong, if anything.
std::optional<IncludeFailure> ExpandIncludes(std::string& text, std::string_view file, std::string_view baseDirectory);

/// The same for a script: it reports a failure itself.
bool ProcessIncludes(InterpreterContext& context, std::string& text, std::string_view file,
                     std::string_view baseDirectory);

/// The path up to and including its last backslash.
std::string_view DirectoryOfScript(std::string_view path);

/// `name` in `directory`, if it is a relative name and such a file can be opened.
std::optional<std::string> FindInDirectory(std::string_view directory, std::string_view name);

/// Reads and prepares a script file. Reports a failure itself.
std::optional<std::string> LoadScriptFile(InterpreterContext& context, const std::string& path);

}  // namespace zor
