// DialogControlSet.
#include <windows.h>

#include <commctrl.h>

#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/hosted_control.h"
#include "dialogs/engine/lists.h"
#include "dialogs/engine/requests.h"
#include "dialogs/engine/window.h"
#include "engine/builtin.h"

namespace zor {
namespace {

enum class ArgumentKind { Integer, Content, Description };

/// The new value, in the form that its request takes.
struct Setting {
    InterpreterContext& Context;
    int32_t Integer = 0;
    std::wstring Content;

    std::wstring_view Trimmed() const { return Trim<wchar_t>(Content); }
    bool AsksForDefault() const { return Trimmed().empty() || IsDefaultWord(Trimmed()); }
    Failure Refuse(MessageId error) const { return ReportDialogError(Context, error, ScriptText(Context, Content)); }
};

int32_t SetCheck(Control& button, const Setting& setting) {
    SetChecked(button, setting.Integer != 0);
    ShowChecks(button);
    return 1;
}

int32_t SetEditText(Control& edit, const Setting& setting) {
    const bool set = SetControlText(edit.Window, setting.Content);
    const LRESULT end = Send(edit.Window, WM_GETTEXTLENGTH);
    Send(edit.Window, EM_SETSEL, end, end);
    Send(edit.Window, EM_SCROLLCARET);
    return set;
}

int32_t SetTitle(Control& control, const Setting& setting) {
    return SetControlText(control.Window, setting.Content);
}

int32_t SetItems(Control& list, const Setting& setting) {
    if (list.Is(ControlType::FileListBox)) {
        list.Owner->Files->ChangeMask(setting.Content.substr(0, kMaxTextLength));
    } else {
        FillListFromTabList(list, setting.Content);
    }
    return 1;
}

int32_t SetSelection(Control& list, const Setting& setting) {
    if (list.Is(ControlType::DropListBox)) {
        setting.Content.empty() ? void(Send(list.Window, CB_SETCURSEL, -1))
                                : SelectOrAddItem(list, setting.Content, CB_FINDSTRINGEXACT);
        return 1;
    }
    const bool selected = SelectListItems(list, setting.Content);
    if (list.Is(ControlType::FileListBox)) list.Owner->Files->Browse(false);
    return selected;
}

int32_t SetDate(Control& calendar, const Setting& setting) {
    const auto date = ParseCalendarDate(ScriptText(setting.Context, setting.Content));
    if (!date) return setting.Refuse(Error::BadDateArgument);
    return Send(calendar.Window, MCM_SETCURSEL, 0, &*date) != 0;
}

int32_t SetPosition(Control& spinner, const Setting& setting) {
    Send(spinner.Arrows, UDM_SETPOS, 0, LOWORD(setting.Integer));
    return 1;
}

int32_t SetTabStops(Control& edit, const Setting& setting) {
    constexpr size_t kMostTabStops = 2047;
    std::vector<int> stops;
    for (const auto item : SplitAt(setting.Content, '\t')) {
        if (!Trim(item).empty() && IsIntegerText(item) && stops.size() < kMostTabStops)
            stops.push_back(TextToInt(item));
    }
    return Send(edit.Window, EM_SETTABSTOPS, stops.size(), stops.data()) != 0;
}

int32_t SetFirstVisible(Control& control, const Setting& setting) {
    const LRESULT count = Send(control.Window, control.IsListBox() ? LB_GETCOUNT : EM_GETLINECOUNT);
    const LRESULT index = (setting.Integer < 1 || setting.Integer > count ? count : setting.Integer) - 1;
    if (control.IsListBox()) return Send(control.Window, LB_SETTOPINDEX, index) != LB_ERR;
    const LRESULT before = Send(control.Window, EM_GETFIRSTVISIBLELINE);
    Send(control.Window, EM_LINESCROLL, 0, index - before);
    return static_cast<int32_t>(before + 1);
}

int32_t SetBackColor(Control& control, const Setting& setting) {
    const auto color = setting.AsksForDefault() ? kNoColor : ParseColorDescription(setting.Content);
    if (!color) return setting.Refuse(Error::BadColorDescription);
    control.SetBackColor(*color);
    if (control.Is(ControlType::ComControl)) SetComControlColors(control);
    return 1;
}

int32_t SetCaptionColor(Control& control, const Setting& setting) {
    const auto color = setting.AsksForDefault() ? control.DefaultTextColor() : ParseColorDescription(setting.Content);
    if (!color) return setting.Refuse(Error::BadColorDescription);
    control.TextColor = *color;
    return 1;
}

int32_t SetImage(Control& control, const Setting& setting) {
    DialogImage image =
        setting.AsksForDefault() ? DialogImage() : DialogImage::Load(ScriptText(setting.Context, setting.Trimmed()));
    if (!image && !setting.AsksForDefault()) return setting.Refuse(Error::BadBitmapFile);
    control.Image = std::move(image);
    return 1;
}

template <bool (*Change)(const Control&, Text<wchar_t>)>
int32_t ChangeItem(Control& list, const Setting& setting) {
    return Change(list, setting.Content);
}

/// What must be painted again, beyond what the control repaints by itself.
enum class Repaint { Nothing, Everything };

struct Setter {
    ControlRequest Request;
    ControlTest* Applies;
    ArgumentKind Kind;
    int32_t (*Set)(Control&, const Setting&);
    Repaint Needs = Repaint::Nothing;
};

constexpr Setter kSetters[] = {
    {ControlRequest::CheckBox, IsOneOf<ControlType::CheckBox>, ArgumentKind::Integer, SetCheck},
    {ControlRequest::RadioButton, IsOneOf<ControlType::RadioButton>, ArgumentKind::Integer, SetCheck},
    {ControlRequest::EditText, IsEditControl, ArgumentKind::Content, SetEditText},
    {ControlRequest::Title, HasTitle, ArgumentKind::Content, SetTitle, Repaint::Everything},
    {ControlRequest::Items, IsListControl, ArgumentKind::Content, SetItems, Repaint::Everything},
    {ControlRequest::Selection, IsListControl, ArgumentKind::Content, SetSelection},
    {ControlRequest::Date, IsOneOf<ControlType::Calendar>, ArgumentKind::Description, SetDate},
    {ControlRequest::Position, IsOneOf<ControlType::Spinner>, ArgumentKind::Integer, SetPosition},
    {ControlRequest::TabStops, IsOneOf<ControlType::MultiLineBox>, ArgumentKind::Description, SetTabStops,
     Repaint::Everything},
    {ControlRequest::FirstVisible, Scrolls, ArgumentKind::Integer, SetFirstVisible},
    {ControlRequest::BackColor, TakesAttribute<kTakesBackColor>, ArgumentKind::Description, SetBackColor,
     Repaint::Everything},
    {ControlRequest::Image, TakesAttribute<kTakesImage>, ArgumentKind::Description, SetImage, Repaint::Everything},
    {ControlRequest::TextColor, TakesAttribute<kTakesTextColor>, ArgumentKind::Description, SetCaptionColor,
     Repaint::Everything},
    {ControlRequest::AddItem, IsListControl, ArgumentKind::Content, ChangeItem<AddItem>},
    {ControlRequest::RemoveItem, IsListControl, ArgumentKind::Content, ChangeItem<RemoveItem>},
};

Setting ConvertSetting(InterpreterContext& context, ArgumentKind kind, Value& value) {
    if (kind == ArgumentKind::Integer) return {context, IntegerArgument(context, value).value_or(0), {}};
    const bool wide = kind == ArgumentKind::Content && Platform.IsWinNT;
    return {context, 0,
            TextArgument(context, value, wide ? Error::NotConvertibleToUnicode : Error::NotConvertibleToString)
                .value_or(std::wstring())};
}

int32_t DoDialogControlSet(InterpreterContext& context, HWND window, uint16_t number, ControlRequest request,
                           Value& value) {
    Dialog* dialog = DialogOfWindow(window);
    if (!dialog) return 0;
    const Setter* setter = FindRequest(kSetters, request);
    const Setting setting = setter ? ConvertSetting(context, setter->Kind, value) : Setting{context, 0, {}};
    Control* control = context.Failed() ? nullptr : ControlForRequest(context, *dialog, number, request, setter);
    if (!control) return 0;

    // No message is pumped while a procedure runs, so the change would not show until it returns.
    const int32_t answer = setter->Set(*control, setting);
    setter->Needs == Repaint::Everything ? RepaintBehind(control->Window) : void(UpdateWindow(control->Window));
    return answer;
}

}  // namespace

BUILTIN(DialogControlSet, Bind<DoDialogControlSet>);

}  // namespace zor
