#include "dialogs/engine/push_button.h"

#include "dialogs/engine/painting.h"

namespace zor {
namespace {

/// Only our push buttons answer this message with its own number.
constexpr UINT kIdentifyButton = 7029;

bool IsOurPushButton(HWND window) {
    return window && Send(window, kIdentifyButton) == kIdentifyButton;
}

void Invalidate(const Control& button) {
    InvalidateRect(button.Window, nullptr, FALSE);
}

void ShowAsDefault(Control* button, bool shown) {
    if (button && std::exchange(button->ShownAsDefault, shown) != shown) Invalidate(*button);
}

/// The look of the default button, and with it the Enter key, follows the focus among push buttons.
void OnFocusChange(Control& button, bool gained, HWND other) {
    button.HasFocus = gained;
    if (Control* usual = button.Owner->DefaultButton; gained || usual != &button) {
        if (gained || !IsOurPushButton(other)) ShowAsDefault(usual, !gained);
        ShowAsDefault(&button, gained);
    }
    Invalidate(button);
}

}  // namespace

LRESULT PushButtonProc(Control& button, const ControlMessage& message) {
    switch (message.Id) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            OnFocusChange(button, message.Id == WM_SETFOCUS, reinterpret_cast<HWND>(message.First));
            break;
        case WM_ENABLE: Invalidate(button); break;
        case BM_SETSTATE:
            if (std::exchange(button.Pushed, message.First != 0) != (message.First != 0)) Invalidate(button);
            break;
        case BM_SETSTYLE: ShowAsDefault(&button, message.First & BS_DEFPUSHBUTTON); return 0;
        case WM_SETTEXT:
            button.Caption = TextAt(reinterpret_cast<const void*>(message.Second));
            if (!button.Image) Invalidate(button);
            return TRUE;
        case WM_GETTEXT: return AnswerGetText(message, button.Caption);
        case WM_GETTEXTLENGTH: return Platform.IsWinNT ? button.Caption.size() : ToAnsi(button.Caption).size();
        case WM_PAINT: PaintPushButton(button); return 0;
        case WM_ERASEBKGND: return TRUE;
        case kIdentifyButton: return kIdentifyButton;
    }
    return PassOn(button, message);
}

void ChangeDefaultButton(Dialog& dialog, Control* button) {
    if (Control* old = std::exchange(dialog.DefaultButton, button)) {
        old->Style &= ~kStyleDefaultButton;
        if (!old->HasFocus) ShowAsDefault(old, false);
    }
    if (!IsOurPushButton(GetFocus())) ShowAsDefault(button, true);
}

}  // namespace zor
