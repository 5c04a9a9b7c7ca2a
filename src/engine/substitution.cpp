/*
 * Prepares the text of a line before it runs. Names between percent signs are replaced in one pass
 * from left to right, and with ZOR_OPTION_CALL_INCLUDES an include directive then becomes a Call,
 * so its file name may itself come from a substitution. Both steps work on a separate string that
 * is copied over the line at the end. The column map gains anchors behind the replacements,
 * through which ColumnMap::Written leads a column back; they are appended, so a map must be
 * cleared before it serves another line.
 */
#include "engine/substitution.h"

#include "engine/script_text.h"
#include "engine/tokenizer.h"
#include "engine/variables.h"

namespace zor {
namespace {

size_t NameLength(std::string_view text) {
    size_t length = 0;
    while (length < text.size() && (IsWordCharacter(text[length]) || IsLeadByte(text[length])))
        length += CharLength(text, length);
    return length;
}

std::string TextOfName(InterpreterContext& context, std::string_view name) {
    constexpr std::pair<std::string_view, const char*> kConstants[] = {
        {"@crlf", "\r\n"}, {"@tab", "\t"}, {"@cr", "\r"}, {"@lf", "\n"}};
    // A variable wins over a constant of the same name. The error of a failed lookup is dropped,
    // so an unknown name becomes empty text.
    if (const auto text = GetVariableText(context, name)) return *text;
    context.ClearError();
    for (const auto& [constant, text] : kConstants) {
        if (EqualNoCase(name, constant)) return text;
    }
    return {};
}

bool Substitute(InterpreterContext& context, std::string_view line, std::string& result, ColumnMap& columns) {
    for (size_t at = 0; at < line.size();) {
        const size_t percent = std::min(FindChar(line, '%', at), line.size());
        result += line.substr(at, percent - at);
        if (percent == line.size()) break;

        const std::string_view rest = line.substr(percent + 1);
        const std::string_view name = rest.substr(0, NameLength(rest));
        const bool closed = rest.substr(name.size()).starts_with('%');
        if (name.size() > kMaxNameLength) return context.Fail(Error::SubstitutionNameTooLong);
        if (!name.empty() && !closed) return context.Fail(Error::SubstitutionNotClosed);

        result += name.empty() ? "%" : TextOfName(context, name);
        if (result.size() > kMaxTextLength) break;
        // In x%ab%y the percent sign is at 1 and the name has 2 characters, so reading goes on at
        // 1 + 1 + 2 + 1 = 5, the y.
        at = percent + 1 + name.size() + closed;
        columns.Add(result.size(), at);
    }
    return result.size() <= kMaxTextLength || context.Fail(Error::SubstitutionTooLong);
}

void TurnIncludeIntoCall(const InterpreterContext& context, std::string& line) {
    const size_t wordLength = SpellingOf(Directive::Include).size();
    if (DirectiveOf(line) != Directive::Include || line.size() < wordLength + 2 || !IsBlank(line[wordLength])) return;

    std::string_view name = Trim(std::string_view(line).substr(wordLength));
    if (!name.empty() && IsQuote(name[0])) {
        const bool closed = name.size() > 1 && name.back() == name[0];
        name = name.substr(1, name.size() - 1 - closed);
    }
    name = Cut(name, MAX_PATH);

    std::string call = "Call(\"";
    for (const char c :
         FindInDirectory(DirectoryOfScript(context.Run.CurrentScriptFile), name).value_or(std::string(name))) {
        // A quote inside the name is doubled, or it would end the string.
        call.append(c == '"' ? 2 : 1, c);
    }
    line = call + "\",``)";
}

}  // namespace

size_t ColumnMap::Written(size_t substituted) const {
    size_t written = substituted;
    for (const auto& [from, to] : anchors_) {
        // Anchors stand in rising order, so the last one that fits wins.
        if (from <= substituted) written = to + (substituted - from);
    }
    return written;
}

bool PreprocessLine(InterpreterContext& context, LineBuffer& line, ColumnMap& columns) {
    std::string result;
    if (!Substitute(context, line.data(), result, columns)) return false;
    if (context.Host.Options & ZOR_OPTION_CALL_INCLUDES) TurnIncludeIntoCall(context, result);
    XStrCopy(line.data(), result, line.size());
    return true;
}

}  // namespace zor
