// One line of delimited fields. A field may be enclosed in double quotes, with only blanks around them;
// inside, the delimiter is ordinary text and two quotes stand for one.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// One unit that is no blank, double quote or line break.
template <typename Char>
bool IsCsvDelimiter(View<Char> text) {
    return text.size() == 1 && text.find_first_of(LITERAL(Char, " \"\r\n")) == npos;
}

/// Walks the fields of a line. An empty line has none.
template <typename Char>
class CsvReader {
public:
    CsvReader(View<Char> line, Char delimiter) : line_(line), delimiter_(delimiter), atEnd_(line.empty()) {}

    bool AtEnd() const { return atEnd_; }

    /// Moves to the next field. False when its quotes are misplaced or left open.
    bool Next();

    /// The current field. Blanks outside its quotes never belong to it.
    String<Char> Field(bool keepBlanks) const;

private:
    bool IsPadding(Char c) const { return IsBlank(c) && c != delimiter_; }
    size_t SkipPadding(size_t at) const;
    size_t FindClosingQuote(size_t at) const;

    const View<Char> line_;
    const Char delimiter_;
    bool atEnd_;
    size_t next_ = 0;
    View<Char> field_;  // without its enclosing quotes
    bool quoted_ = false;
};

/// Nothing when the line is malformed.
template <typename Char>
std::optional<size_t> CountCsvFields(View<Char> line, Char delimiter) {
    size_t count = 0;
    for (CsvReader<Char> reader(line, delimiter); !reader.AtEnd(); ++count) {
        if (!reader.Next()) return std::nullopt;
    }
    return count;
}

/// Appends a field to a line, enclosed in quotes.
void AppendQuotedCsvField(std::string& line, std::string_view field);

}  // namespace zor
