#include "dialogs/dialog_tools.h"

#include "interaction/event_sound.h"
#include "interaction/foreground.h"

namespace zor {

void SetStockFont(HWND window, int font) {
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(font)), FALSE);
}

void SetHostIcon(const InterpreterContext& context, HWND window) {
    if (const HICON icon = LoadIconA(context.Host.Module, "MYICON"))
        SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void PlayDialogSound(InterpreterContext& context, Text<char> name) {
    if (context.Settings.SoundsEnabled) PlayEventSound(context, name);
}

void BringDialogForward(InterpreterContext& context, HWND dialog) {
    if (context.Settings.DialogActivationMethod > 0) ForceForeground(context, dialog);
}

INT_PTR KeepFocusOnDialog(HWND dialog, UINT message, WPARAM wParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) SetFocus(dialog);
    return message == WM_ACTIVATE || message == WM_SETFOCUS;
}

Failure CancelAndAllowInput(InterpreterContext& context) {
    AllowUserInput(context, true);
    return context.Fail(Error::Cancelled);
}

}  // namespace zor
