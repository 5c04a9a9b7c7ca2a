#include "dialogs/forms/box_template.h"

namespace zor {
namespace {

constexpr size_t kMostRows = 21, kMostColumns = 60, kFewestColumns = 25;
constexpr char kEndOfText = '\x1A';
constexpr char kFileListMarker = '\\';

FieldKind KindOfMarker(char marker) {
    switch (marker) {
        case '#': return FieldKind::Edit;
        case '^': return FieldKind::RadioButton;
        case '+': return FieldKind::CheckBox;
        case '$': return FieldKind::VariableText;
        case kFileListMarker: return FieldKind::FileList;
        default: return FieldKind::Label;
    }
}

size_t FindMarker(std::string_view content) {
    for (size_t at = 0; at < content.size() && at <= kLongestFieldVariable; at += CharLength(content, at)) {
        if (KindOfMarker(content[at]) != FieldKind::Label) return at;
    }
    return npos;
}

}  // namespace

BoxTemplate::Reading BoxTemplate::Add(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == kEndOfText) return Reading::Ended;
        if (c == '\r') continue;
        if (c == '\n') {
            ++row_;
            column_ = 0;
            continue;
        }
        if (!IsBlank(c)) {
            if (row_ >= kMostRows || column_ >= kMostColumns) return Reading::TooLarge;
            rows_.resize(row_ + 1);
            rows_[row_].resize(column_, ' ');
            rows_[row_] += c;
        }
        ++column_;
    }
    return Reading::GoesOn;
}

int BoxTemplate::Width() const {
    return static_cast<int>(std::max(std::ranges::max(rows_, {}, &std::string::size).size(), kFewestColumns));
}

int BoxTemplate::LastRow() const {
    return static_cast<int>(rows_.size()) - 1;
}

std::string BoxTemplate::PaddedRow(int row) const {
    std::string line = rows_[row];
    line.resize(Width(), ' ');
    return line;
}

/// A field that is not closed runs to the end of the line.
std::vector<BoxTemplate::Span> BoxTemplate::FieldSpans(std::string_view line) {
    std::vector<Span> spans;
    for (size_t open, close = 0; (open = FindChar(line, '[', close)) != npos;) {
        close = std::min(FindChar(line, ']', open), line.size());
        spans.push_back({open + 1, close - open - 1});
    }
    return spans;
}

std::string BoxTemplate::PlainText(int row) const {
    std::string line = PaddedRow(row);
    for (const Span span : FieldSpans(line)) line.replace(span.Start - 1, span.Length + 2, span.Length + 2, ' ');
    return std::string(TrimRight<char>(line));
}

FormField BoxTemplate::ParseField(std::string_view line, int row, Span span, const BoxMetrics& metrics) const {
    FormField field;
    field.X = static_cast<int>(span.Start + 1) * metrics.CharWidth;
    field.Y = row * metrics.RowPitch + 3 * metrics.Border;
    field.Width = static_cast<int>(span.Length + 2) * metrics.CharWidth;
    field.Height = metrics.LineHeight;

    const std::string_view content = line.substr(span.Start, span.Length);
    const size_t marker = FindMarker(content);
    if (marker == npos) {
        field.Caption = content;
        return field;
    }

    field.Kind = KindOfMarker(content[marker]);
    field.Variable = Trim(content.substr(0, marker));
    const std::string_view data = content.substr(marker + 1);
    if ((field.Kind == FieldKind::RadioButton || field.Kind == FieldKind::CheckBox) && !data.empty()) {
        field.Value = data[0];
        field.Caption = TrimRight(data.substr(1));
    } else if (field.Kind == FieldKind::FileList) {
        const size_t column = span.Start + marker;
        const auto rows = std::count_if(rows_.begin() + row, rows_.end(), [column](const std::string& below) {
            return column < below.size() && below[column] == kFileListMarker;
        });
        field.Height = static_cast<int>(rows) * metrics.RowPitch - 2 * metrics.Border;
    }
    return field;
}

std::vector<FormField> BoxTemplate::Fields(const BoxMetrics& metrics) const {
    std::vector<FormField> fields;
    for (int row = 0; row <= LastRow(); ++row) {
        const std::string line = PaddedRow(row);
        for (const Span span : FieldSpans(line)) {
            const FormField field = ParseField(line, row, span, metrics);
            const auto isSameList = [&](const FormField& earlier) {
                return earlier.Is(FieldKind::FileList, field.Variable);
            };
            if (field.Kind == FieldKind::FileList && std::ranges::any_of(fields, isSameList)) continue;
            if (fields.size() < kMostFormFields) fields.push_back(field);
        }
    }
    return fields;
}

}  // namespace zor
