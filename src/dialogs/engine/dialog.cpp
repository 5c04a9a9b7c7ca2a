/*
 * Finds a dialog's controls by id, number or window, and settles the fonts and colours they fall
 * back on. An id is computed from the control's place in the dialog's vector, so that order must
 * not change while windows carry the ids.
 */
#include "dialogs/engine/dialog.h"

#include "dialogs/engine/drawing.h"

namespace zor {

int Control::Id() const {
    return kFirstControlId + static_cast<int>(this - Owner->Controls.data());
}

HFONT Control::ChosenFont() const {
    return OwnFont ? OwnFont.get() : Owner->Font.get();
}

HFONT Control::Font() const {
    return ChosenFont() ? ChosenFont() : DefaultGuiFont();
}

COLORREF Control::DefaultTextColor() const {
    if (Owner->TextColor != kNoColor) return Owner->TextColor;
    if (Is(ControlType::PushButton)) return GetSysColor(COLOR_BTNTEXT);
    return Is(ControlType::ItemBox, ControlType::DropListBox) ? GetSysColor(COLOR_WINDOWTEXT) : kNoColor;
}

void Control::SetBackColor(COLORREF color) {
    Brush.reset(color == kNoColor ? nullptr : CreateSolidBrush(color));
    // Brush and BackColor can disagree: kNoColor leaves no brush, yet some types get a system
    // colour below.
    BackColor = color;
    if (color != kNoColor) return;
    if (IsEdit() || Is(ControlType::DropListBox, ControlType::Spinner)) BackColor = GetSysColor(COLOR_WINDOW);
    if (Is(ControlType::ComControl)) BackColor = GetSysColor(COLOR_BTNFACE);
}

Control* Dialog::ControlById(UINT_PTR id) {
    // An id below 100 wraps to a huge index, so one comparison rejects both ends.
    const size_t index = id - kFirstControlId;
    return index < Controls.size() ? &Controls[index] : nullptr;
}

Control* Dialog::ControlByNumber(int32_t number) {
    return FindControl([number](const Control& control) { return control.Number == number; });
}

Control* Dialog::ControlByWindow(HWND window) {
    // Being a child of Window also guarantees that the climb below ends.
    if (!window || !IsChild(Window, window)) return nullptr;
    while (GetParent(window) != Window) window = GetParent(window);
    return ControlById(GetDlgCtrlID(window));
}

}  // namespace zor
