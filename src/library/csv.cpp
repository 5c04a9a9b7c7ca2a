#include "library/csv.h"

#include "base/text_search.h"

namespace zor {
namespace {

constexpr char kQuote = '"';

}  // namespace

template <typename Char>
size_t CsvReader<Char>::SkipPadding(size_t at) const {
    while (at < line_.size() && IsPadding(line_[at])) ++at;
    return at;
}

template <typename Char>
size_t CsvReader<Char>::FindClosingQuote(size_t at) const {
    while ((at = FindChar(line_, kQuote, at)) != npos && line_.substr(at + 1).starts_with(kQuote)) at += 2;
    return at;
}

template <typename Char>
bool CsvReader<Char>::Next() {
    size_t end = SkipPadding(next_);
    quoted_ = line_.substr(end).starts_with(kQuote);
    if (quoted_) {
        const size_t content = end + 1, closing = FindClosingQuote(content);
        if (closing == npos) return false;
        field_ = line_.substr(content, closing - content);
        end = SkipPadding(closing + 1);
    } else {
        while (end < line_.size() && line_[end] != delimiter_ && line_[end] != kQuote) end += CharLength(line_, end);
        field_ = line_.substr(next_, end - next_);
    }

    atEnd_ = end == line_.size();
    next_ = atEnd_ ? end : end + 1;
    return atEnd_ || line_[end] == delimiter_;
}

template <typename Char>
String<Char> CsvReader<Char>::Field(bool keepBlanks) const {
    if (!quoted_) return String<Char>(keepBlanks ? field_ : Trim(field_));

    String<Char> text;
    size_t from = 0;
    for (size_t quote; (quote = FindChar(field_, kQuote, from)) != npos; from = quote + 2)
        text.append(field_.substr(from, quote + 1 - from));
    return text.append(field_.substr(from));
}

template class CsvReader<char>;
template class CsvReader<wchar_t>;

void AppendQuotedCsvField(std::string& line, std::string_view field) {
    line += kQuote;
    for (size_t at = 0; at < field.size(); at += CharLength(field, at)) {
        if (field[at] == kQuote) line += kQuote;
        line += CharAt(field, at);
    }
    line += kQuote;
}

}  // namespace zor
