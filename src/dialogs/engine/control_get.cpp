// DialogControlGet. Every answer is a text.
#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/lists.h"
#include "dialogs/engine/requests.h"
#include "dialogs/engine/spinner.h"
#include "dialogs/engine/window.h"
#include "engine/builtin.h"

namespace zor {
namespace {

std::string GetChecked(const Control& button) {
    return button.Checked ? "1" : "0";
}

std::wstring GetWindowsText(const Control& control) {
    return ControlText(control.Window);
}

std::wstring GetSelection(const Control& list) {
    if (list.Is(ControlType::DropListBox) && (list.LastEventWasTyping || Send(list.Window, CB_GETCURSEL) == CB_ERR))
        return ControlText(list.Window);
    const auto items = SelectedItems(list);
    if (!items) ReportDialogError(list.Owner->Context, Error::SelectedItemsUnreadable);
    return items.value_or(std::wstring());
}

std::string GetPosition(const Control& spinner) {
    const auto position = SpinnerPosition(spinner);
    return position ? IntToText(*position) : "";
}

std::string GetFirstVisible(const Control& control) {
    return IntToText(Send(control.Window, control.IsListBox() ? LB_GETTOPINDEX : EM_GETFIRSTVISIBLELINE) + 1);
}

std::string GetBackColor(const Control& control) {
    return DescribeColor(control.BackColor);
}

std::string GetImageName(const Control& control) {
    return control.Image ? control.Image.Name() : "DEFAULT";
}

std::string GetCaptionColor(const Control& control) {
    return DescribeColor(control.TextColor == control.DefaultTextColor() ? kNoColor : control.TextColor);
}

std::string GetCheckedInGroup(const Control& button) {
    const Control* checked =
        button.Owner->FindControl([&](const Control& other) { return other.Checked && other.InRadioGroupOf(button); });
    return Format("%3.3d", checked ? checked->Number : 0);
}

/// What a control shows is text of the platform's kind; numbers and names are always ANSI.
template <auto Get>
Value Answer(InterpreterContext& context, const Control& control) {
    auto text = Get(control);
    const ScopeExit wipe([&text] { WipeText(text); });
    if constexpr (std::is_same_v<decltype(text), std::wstring>) {
        return PlatformText(context, text);
    } else {
        Value value(context);
        value.SetText(text);
        return value;
    }
}

struct Getter {
    ControlRequest Request;
    ControlTest* Applies;
    Value (*Get)(InterpreterContext&, const Control&);
};

constexpr Getter kGetters[] = {
    {ControlRequest::CheckBox, IsOneOf<ControlType::CheckBox>, Answer<GetChecked>},
    {ControlRequest::RadioButton, IsOneOf<ControlType::RadioButton>, Answer<GetChecked>},
    {ControlRequest::EditText, IsEditControl, Answer<GetWindowsText>},
    {ControlRequest::Title, HasTitle, Answer<GetWindowsText>},
    {ControlRequest::Items, IsListControl, Answer<AllItems>},
    {ControlRequest::Selection, IsListControl, Answer<GetSelection>},
    {ControlRequest::Date, IsOneOf<ControlType::Calendar>, Answer<CalendarDate>},
    {ControlRequest::Position, IsOneOf<ControlType::Spinner>, Answer<GetPosition>},
    {ControlRequest::FirstVisible, Scrolls, Answer<GetFirstVisible>},
    {ControlRequest::BackColor, TakesAttribute<kTakesBackColor>, Answer<GetBackColor>},
    {ControlRequest::Image, TakesAttribute<kTakesImage>, Answer<GetImageName>},
    {ControlRequest::TextColor, TakesAttribute<kTakesTextColor>, Answer<GetCaptionColor>},
    {ControlRequest::CheckedRadioButton, IsOneOf<ControlType::RadioButton>, Answer<GetCheckedInGroup>},
};

Value DoDialogControlGet(InterpreterContext& context, HWND window, uint16_t number, ControlRequest request) {
    Dialog* dialog = DialogOfWindow(window);
    const Getter* getter = FindRequest(kGetters, request);
    const Control* control = dialog ? ControlForRequest(context, *dialog, number, request, getter) : nullptr;
    return control ? getter->Get(context, *control) : Value(context);
}

}  // namespace

BUILTIN(DialogControlGet, Bind<DoDialogControlGet>);

}  // namespace zor
