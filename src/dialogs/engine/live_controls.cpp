#include <windows.h>

#include <commctrl.h>

#include "dialogs/engine/controls.h"
#include "dialogs/engine/push_button.h"
#include "library/date_time.h"

namespace zor {
namespace {

void ChangeWindowStyle(HWND window, DWORD bits, bool set) {
    const DWORD style = GetWindowLongA(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, set ? style | bits : style & ~bits);
}

/// Makes the window follow those bits of the control's style that have `changed`.
void ShowStyle(const Control& control, uint32_t changed) {
    for (const HWND window : {control.Window, control.Arrows}) {
        if (window && (changed & kStyleInvisible))
            ChangeWindowStyle(window, WS_VISIBLE, !control.HasStyle(kStyleInvisible));
        if (window && (changed & (kStyleInvisible | kStyleDisabled)) && !control.Is(ControlType::ComControl))
            EnableWindow(window, !control.HasStyle(kStyleInvisible | kStyleDisabled));
    }
    const HWND window = control.Window;
    if (changed & kStyleReadOnly) Send(window, EM_SETREADONLY, control.HasStyle(kStyleReadOnly));
    if (changed & kStylePassword) Send(window, EM_SETPASSWORDCHAR, control.HasStyle(kStylePassword) ? '*' : 0);
    if (changed & kStyleDigitsOnly) ChangeWindowStyle(window, ES_NUMBER, control.HasStyle(kStyleDigitsOnly));
    if (changed & kStyleFlat) ChangeWindowStyle(window, BS_FLAT, control.HasStyle(kStyleFlat));
    if (changed & (kStyleCentered | kStyleRightAligned)) {
        ChangeWindowStyle(window, SS_CENTER, control.HasStyle(kStyleCentered) && !control.HasStyle(kStyleRightAligned));
        ChangeWindowStyle(window, SS_RIGHT, control.HasStyle(kStyleRightAligned));
    }
}

/// Of two styles that exclude each other, the second wins when both are added at once.
constexpr std::pair<ControlStyle, ControlStyle> kExclusions[] = {
    {kStyleCentered, kStyleRightAligned},
    {kStyleCaretAtEnd, kStyleCaretAtStart},
};

}  // namespace

bool ApplyControlStyle(Control& control, bool add, uint32_t bits) {
    constexpr uint32_t kFixedAtCreation = kStyleListOnly | kStyleExactHeight;
    bits &= ClassOf(control.Type).Styles & ~kFixedAtCreation;
    control.Style = add ? control.Style | bits : control.Style & ~bits;
    for (const auto& [first, second] : kExclusions) {
        if (add && (bits & (first | second))) control.Style &= bits & second ? ~first : ~second;
    }
    ShowStyle(control, bits);

    Dialog& dialog = *control.Owner;
    if ((bits & kStyleDefaultButton) && add != (dialog.DefaultButton == &control))
        ChangeDefaultButton(dialog, add ? &control : nullptr);
    return bits != 0;
}

void SetChecked(Control& button, bool checked) {
    for (Control& other : button.Owner->Controls) {
        if (checked && button.Is(ControlType::RadioButton) && other.InRadioGroupOf(button)) other.Checked = false;
    }
    button.Checked = checked;
}

void ShowChecks(const Control& button) {
    for (const Control& other : button.Owner->Controls) {
        const bool affected = button.Is(ControlType::RadioButton) ? other.InRadioGroupOf(button) : &other == &button;
        if (affected) Send(other.Window, BM_SETCHECK, other.Checked);
    }
}

void SetEditSelection(const Control& edit) {
    if (!edit.HasStyle(kStyleCaretAtStart | kStyleCaretAtEnd)) return void(Send(edit.Window, EM_SETSEL, 0, -1));
    const LRESULT caret = edit.HasStyle(kStyleCaretAtStart) ? 0 : Send(edit.Window, WM_GETTEXTLENGTH);
    Send(edit.Window, EM_SETSEL, caret, caret);
}

std::optional<SYSTEMTIME> ParseCalendarDate(std::string_view text) {
    const auto time = ParseYmdHms(text, TimeCheck::Date);
    if (!time) return std::nullopt;
    return ToSystemTime({time->Year, time->Month, time->Day});
}

std::string CalendarDate(const Control& calendar) {
    SYSTEMTIME date{};
    Send(calendar.Window, MCM_GETCURSEL, 0, &date);
    return FormatYmdHms({date.wYear, date.wMonth, date.wDay}, calendar.Owner->Context.Settings.FourDigitYears);
}

}  // namespace zor
