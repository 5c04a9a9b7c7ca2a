// The template of a DialogBox: a picture of the dialog in text, with its fields in square brackets.
#pragma once

#include <vector>

#include "dialogs/forms/form_field.h"

namespace zor {

/// The size of a template's cells on the screen.
struct BoxMetrics {
    int CharWidth = BaseUnits().cx;
    int LineHeight = FormLineHeight();
    int Border = GetSystemMetrics(SM_CYBORDER);
    int RowPitch = LineHeight + Border;
};

class BoxTemplate {
public:
    enum class Reading { GoesOn, Ended, TooLarge };

    /// Takes the next piece of the file.
    Reading Add(std::string_view bytes);

    /// In characters and lines, without the blank ones at the right and the bottom.
    int Width() const;
    int LastRow() const;

    /// A line with blanks in the place of its fields.
    std::string PlainText(int row) const;
    std::vector<FormField> Fields(const BoxMetrics& metrics) const;

private:
    /// What stands between a pair of brackets.
    struct Span {
        size_t Start, Length;
    };

    std::string PaddedRow(int row) const;
    static std::vector<Span> FieldSpans(std::string_view line);
    FormField ParseField(std::string_view line, int row, Span span, const BoxMetrics& metrics) const;

    std::vector<std::string> rows_{1};  // up to their last character that is not blank
    size_t row_ = 0, column_ = 0;
};

}  // namespace zor
