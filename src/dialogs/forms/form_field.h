// A form is a dialog of one of the two early kinds: a DialogBox template, or a Dialog definition in
// format 4.0 or 5.0. Both come down to a list of fields, and both are ANSI throughout.
#pragma once

#include "base/text.h"

namespace zor {

constexpr size_t kMostFormFields = 101;
constexpr size_t kLongestFieldVariable = 29;
constexpr int kFirstFieldId = 100;

enum class FieldKind { Label, Edit, RadioButton, CheckBox, VariableText, FileList, PushButton, ItemBox };

struct FormField {
    FieldKind Kind = FieldKind::Label;
    std::string Variable, Caption;
    int Value = 0;                            // of a button
    int X = 0, Y = 0, Width = 0, Height = 0;  // in pixels

    bool Is(FieldKind kind, std::string_view variable) const {
        return Kind == kind && EqualNoCase<char>(Variable, variable);
    }
};

/// The dialog base units, in pixels.
inline SIZE BaseUnits() {
    const LONG units = GetDialogBaseUnits();
    return {LOWORD(units), HIWORD(units)};
}

/// The height of a control that holds one line.
inline int FormLineHeight() {
    return BaseUnits().cy * 3 / 2;
}

}  // namespace zor
