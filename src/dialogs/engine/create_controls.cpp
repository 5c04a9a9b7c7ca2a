#include <windows.h>

#include <commctrl.h>

#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/hosted_control.h"
#include "dialogs/engine/lists.h"
#include "dialogs/engine/push_button.h"
#include "dialogs/engine/spinner.h"
#include "engine/variables.h"
#include "interaction/dialog_support.h"

namespace zor {
namespace {

using VariableText = std::optional<std::wstring>;

LRESULT CheckRadioProc(Control& button, const ControlMessage& message) {
    // A transparent caption would be drawn over its former self.
    if (message.Id == WM_SETFOCUS && button.BackColor == kNoColor) {
        const RECT area = RectInParent(button.Window);
        InvalidateRect(button.Owner->Window, &area, TRUE);
    }
    return PassOn(button, message);
}

LRESULT IgnoreTimersProc(Control& control, const ControlMessage& message) {
    return message.Id == WM_TIMER ? 1 : PassOn(control, message);
}

/// Nothing for a variable without a value, which is then made empty, or after an error.
VariableText TakeVariable(const Control& control) {
    InterpreterContext& context = control.Owner->Context;
    const VariableRecord* variable = FindVariable(context, control.Variable);
    const bool hasValue = variable && variable->Has(kAnyValue);
    const bool arrayAsList =
        hasValue && variable->Has(kArray) && control.Is(ControlType::ItemBox, ControlType::DropListBox);

    const VariableText text = arrayAsList ? std::nullopt : GetVarText(context, control.Variable);
    if (text || context.Failed()) return text;
    if (hasValue) {
        ReportDialogError(context, Error::NotConvertibleToString, control.Variable);
    } else {
        DefineVariable(context, control.Variable, PlatformText(context, L""));
    }
    return std::nullopt;
}

bool MakeWindow(Control& control, Text<wchar_t> text = {}, DWORD extraStyle = 0) {
    const ControlClass& type = ClassOf(control.Type);
    control.Window = CreateControlWindow(control, type.WindowClass, text, InitialWindowStyle(control) | extraStyle,
                                         type.ExtendedStyle);
    const bool paintsItself = control.IsPushButton() || control.Is(ControlType::Picture);
    if (control.Window && !paintsItself) Send(control.Window, WM_SETFONT, reinterpret_cast<WPARAM>(control.Font()));
    return control.Window;
}

bool CreateEditBox(Control& edit, const VariableText& text) {
    const bool secret = edit.Is(ControlType::EditBox) && StartsWithNoCase<char>(edit.Variable, "PW_");
    if (!MakeWindow(edit, {}, secret ? ES_PASSWORD : 0)) return false;
    Send(edit.Window, EM_LIMITTEXT, 0);
    SetControlText(edit.Window, text.value_or(edit.Caption));
    return true;
}

bool CreateCheckable(Control& button, bool checked, DWORD extraStyle = 0) {
    if (!MakeWindow(button, button.Caption, extraStyle)) return false;
    button.Checked = checked;
    Send(button.Window, BM_SETCHECK, checked);
    SubclassControl<CheckRadioProc>(button);
    return true;
}

/// The buttons of one variable are made together, so that the arrow keys move among them.
bool CreateRadioButtons(Control& first, int32_t chosen) {
    std::vector<Control>& controls = first.Owner->Controls;
    const auto inGroup = [&](const Control& other) { return other.InRadioGroupOf(first); };
    const bool startsGroup = !first.InGroupBox || std::ranges::count_if(controls, inGroup) > 1;
    return std::ranges::all_of(controls, [&](Control& button) {
        const bool isFirst = &button == &first;
        return !inGroup(button) || CreateCheckable(button, button.ButtonValue == chosen || (isFirst && chosen == 0),
                                                   isFirst && startsGroup ? WS_GROUP : 0);
    });
}

void FillFromVariable(const Control& list, const VariableText& items) {
    if (items) return FillListFromTabList(list, *items);
    FillListFromTabList(list,
                        L"Error:\t" + ToWide(list.Variable, DialogCodePage(list.Owner->Context)) + L"\tnot defined.");
}

bool CreateItemBox(Control& list, const VariableText& items) {
    const bool many = list.Owner->Context.Settings.ItemBoxExtendedSelection;
    if (!MakeWindow(list, L"Items", many ? LBS_EXTENDEDSEL : 0)) return false;
    FillFromVariable(list, items);
    if (!list.Caption.empty()) SelectListItems(list, list.Caption);
    if (many) SubclassControl<IgnoreTimersProc>(list);
    return true;
}

bool CreateDropListBox(Control& list, const VariableText& items) {
    if (!MakeWindow(list)) return false;
    FillFromVariable(list, items);
    if (!list.Caption.empty()) SelectOrAddItem(list, list.Caption, CB_FINDSTRING);
    return true;
}

bool CreatePushButton(Control& button) {
    Dialog& dialog = *button.Owner;
    if (button.HasStyle(kStyleDefaultButton) && !dialog.DefaultButton) {
        dialog.DefaultButton = &button;
        button.ShownAsDefault = true;
    }
    if (const bool isOk = button.ButtonValue == 1; isOk || button.ButtonValue == 0) {
        if (button.Caption.empty()) button.Caption = ButtonCaption(dialog.Context, isOk ? IDOK : IDCANCEL);
        if (std::exchange(isOk ? dialog.OkButton : dialog.CancelButton, &button)) {
            return ReportDialogError(dialog.Context, isOk ? Error::SecondOkButton : Error::SecondCancelButton,
                                     ScriptText(dialog.Context, button.Caption));
        }
    }
    if (!MakeWindow(button)) return false;
    SubclassControl<PushButtonProc>(button);
    return true;
}

bool RegisterCalendarClass() {
    InitCommonControls();
    const auto initialise =
        FindFunction<decltype(InitCommonControlsEx)>(GetModuleHandleA("comctl32.dll"), "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_DATE_CLASSES};
    return initialise && initialise(&classes);
}

bool CreateCalendar(Control& calendar, std::wstring_view dateText) {
    InterpreterContext& context = calendar.Owner->Context;
    if (!RegisterCalendarClass()) return ReportDialogError(context, Error::CalendarUnavailable);
    if (!MakeWindow(calendar)) return false;
    if (const std::string text = ScriptText(context, dateText); !text.empty()) {
        const auto date = ParseCalendarDate(text);
        if (!date) return ReportDialogError(context, Error::BadCalendarDate, text);
        Send(calendar.Window, MCM_SETCURSEL, 0, &*date);
    }
    SubclassControl<IgnoreTimersProc>(calendar);
    return true;
}

bool CreateControl(Control& control) {
    const VariableText variable = control.Takes(kTakesVariable) ? TakeVariable(control) : std::nullopt;
    if (control.Owner->Context.Failed()) return false;
    const std::wstring_view text = variable ? *variable : std::wstring_view();

    using enum ControlType;
    switch (control.Type) {
        case VaryText: return MakeWindow(control, variable.value_or(control.Caption).substr(0, kMaxTextLength));
        case EditBox:
        case MultiLineBox: return CreateEditBox(control, variable);
        case RadioButton: return CreateRadioButtons(control, TextToInt(text));
        case CheckBox: return CreateCheckable(control, control.ButtonValue & TextToInt(text));
        case FileListBox: return MakeWindow(control, L"Files");
        case ItemBox: return CreateItemBox(control, variable);
        case DropListBox: return CreateDropListBox(control, variable);
        case PushButton:
        case PictureButton: return CreatePushButton(control);
        case Calendar: return CreateCalendar(control, text);
        case Spinner: return MakeWindow(control) && CompleteSpinner(control, text);
        case ComControl: return CreateComControl(control, InitialWindowStyle(control));
        default: return MakeWindow(control, control.Caption);
    }
}

/// A VARYTEXT and an edit control that share the list's variable show its directory and its mask.
void OpenFileList(Dialog& dialog, const Control& list) {
    HWND directoryLabel = nullptr;
    for (const Control& other : dialog.Controls) {
        if (!other.SharesVariable(list)) continue;
        if (other.Is(ControlType::VaryText)) directoryLabel = other.Window;
        if (other.IsEdit()) dialog.FileNameBox = other.Window;
    }
    dialog.Files.emplace(dialog.Context, list.Window, directoryLabel, dialog.FileNameBox,
                         GetVarText(dialog.Context, list.Variable).value_or(std::wstring()).substr(0, kMaxTextLength));
    dialog.Files->Open();
    if (!list.Caption.empty()) SelectListItems(list, list.Caption);
}

}  // namespace

DWORD InitialWindowStyle(const Control& control) {
    const bool startsGroup = !control.InGroupBox && !control.Is(ControlType::RadioButton);
    return WS_CHILD | ClassOf(control.Type).WindowStyle | ControlStyleToWindowStyle(control.Type, control.Style) |
           (startsGroup ? WS_GROUP : 0);
}

HWND CreateControlWindow(const Control& control, const char* windowClass, Text<wchar_t> text, DWORD style,
                         DWORD extendedStyle, void* creationData) {
    const auto create = [&](auto function, const auto& className, const auto& title) {
        return function(extendedStyle, className.c_str(), title.c_str(), style, control.Position.x, control.Position.y,
                        control.Size.x, control.Size.y, control.Owner->Window, IntToHandle<HMENU>(control.Id()),
                        DllInstance(), creationData);
    };
    const HWND window = Platform.IsWinNT ? create(CreateWindowExW, ToWide(windowClass), text)
                                         : create(CreateWindowExA, Text(windowClass), ToAnsi(text));
    InterpreterContext& context = control.Owner->Context;
    if (!window && !context.Failed())
        ReportDialogError(context, Error::DialogCreationFailed, ScriptText(context, control.Caption));
    return window;
}

bool CreateControls(Dialog& dialog) {
    for (Control& control : dialog.Controls) {
        if (!control.Window && !CreateControl(control)) return false;
    }
    for (const Control& control : dialog.Controls) {
        if (control.Is(ControlType::FileListBox)) OpenFileList(dialog, control);
    }
    return true;
}

}  // namespace zor
