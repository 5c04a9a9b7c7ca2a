// What the built-ins of a dialog procedure share. They work on the dialog's records directly: no window
// message carries a pointer, so no other program can make a dialog follow one.
#pragma once

#include "dialogs/engine/dialog.h"
#include "engine/value.h"

namespace zor {

// Each of these gives nothing, or null, after reporting an error.

/// An integer, or a text that spells one.
std::optional<int32_t> IntegerArgument(InterpreterContext& context, Value& value);

/// `fault` is the error for a value without a text form.
std::optional<std::wstring> TextArgument(InterpreterContext& context, Value& value,
                                         MessageId fault = Error::NotConvertibleToString);

Control* RequestedControl(InterpreterContext& context, Dialog& dialog, int32_t number);

/// Whether a request applies to a control.
using ControlTest = bool(const Control&);

template <ControlType... Types>
bool IsOneOf(const Control& control) {
    return control.Is(Types...);
}

template <ControlAttribute Attribute>
bool TakesAttribute(const Control& control) {
    return control.Takes(Attribute);
}

bool IsEditControl(const Control& control);
bool IsListControl(const Control& control);
bool HasTitle(const Control& control);
bool Scrolls(const Control& control);

/// The numbers of DialogControlGet and DialogControlSet.
enum class ControlRequest : uint16_t {
    CheckBox = 1,
    RadioButton,
    EditText,
    Title,
    Items,
    Selection,
    Date,
    Position,
    TabStops,
    FirstVisible,
    BackColor,
    Image,
    TextColor,
    AddItem,
    RemoveItem,
    CheckedRadioButton,
};

/// The control that a row of a request table is to act on. `row` is null for an unknown request.
template <typename Row>
Control* ControlForRequest(InterpreterContext& context, Dialog& dialog, uint16_t number, ControlRequest request,
                           const Row* row) {
    if (!row) return ReportBadNumber(context, Error::BadDialogRequest, static_cast<int32_t>(request));
    Control* control = RequestedControl(context, dialog, number);
    if (control && !row->Applies(*control)) return ReportBadNumber(context, Error::RequestNotForControl, number);
    if (control && !IsWindow(control->Window)) return ReportDialogError(context, Error::ControlInaccessible);
    return control;
}

template <typename Row, size_t Count>
const Row* FindRequest(const Row (&table)[Count], ControlRequest request) {
    const Row* row = std::ranges::find(table, request, &Row::Request);
    return row == std::end(table) ? nullptr : row;
}

}  // namespace zor
