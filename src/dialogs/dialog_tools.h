// Small things that the ready-made dialogs do alike.
#pragma once

#include "engine/context.h"

namespace zor {

/// The bits of the DialogStyleFlags setting: which dialogs get a system menu.
enum SystemMenuFor : int32_t { kMenuForForms = 1, kMenuForLists = 2 };
constexpr DWORD kSystemMenuStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

/// The values of the AskDialogFont setting.
enum AskFontMode : int32_t { kAskFixedFont = 1, kAskGuiFont = 2 };

template <typename Char>
LRESULT SendTo(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ForChar<Char>(SendMessageA, SendMessageW)(window, message, wParam, lParam);
}

template <typename Char>
void SetTextOf(HWND window, Text<Char> text) {
    ForChar<Char>(SetWindowTextA, SetWindowTextW)(window, text.c_str());
}

/// A window's text, or its first `limit` units.
template <typename Char>
String<Char> ReadTextOf(HWND window, size_t limit = npos) {
    String<Char> text(std::min<size_t>(ForChar<Char>(GetWindowTextLengthA, GetWindowTextLengthW)(window), limit), 0);
    text.resize(ForChar<Char>(GetWindowTextA, GetWindowTextW)(window, text.data(), static_cast<int>(text.size() + 1)));
    return text;
}

void SetStockFont(HWND window, int font);

/// Gives a window the host program's icon, if it has one.
void SetHostIcon(const InterpreterContext& context, HWND window);

/// Plays an event sound if sounds are on.
void PlayDialogSound(InterpreterContext& context, Text<char> name);

/// Brings a dialog that has just been set up to the front, unless the script has switched that off.
void BringDialogForward(InterpreterContext& context, HWND dialog);

/// For a dialog that any key closes: keeps the focus from its button, which would swallow most keys. Gives
/// the dialog procedure's answer to `message`.
INT_PTR KeepFocusOnDialog(HWND dialog, UINT message, WPARAM wParam);

/// Runs a template of dialogs.rc modally, with the context as its creation parameter.
template <typename Char = char>
INT_PTR RunTemplate(InterpreterContext& context, const Char* name, HWND owner, DLGPROC procedure) {
    return ForChar<Char>(DialogBoxParamA, DialogBoxParamW)(DllInstance(), name, owner, procedure,
                                                           reinterpret_cast<LPARAM>(&context));
}

/// The loop of a dialog that has no template: it runs until `window` is null. `takes` sees each message
/// first. False when a stop or a host's WM_QUIT has ended the loop, and the window is still there.
template <typename Char, typename Filter>
bool RunModalLoop(const InterpreterContext& context, const HWND& window, Filter takes) {
    constexpr DWORD kStopPollInterval = 200;  // a stop from another thread brings no message
    for (MSG message; window;) {
        if (context.Stop.StopFlag) return false;
        if (!ForChar<Char>(PeekMessageA, PeekMessageW)(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (window) MsgWaitForMultipleObjects(0, nullptr, FALSE, kStopPollInterval, QS_ALLINPUT);
        } else if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // it was meant for the host's loop
            return false;
        } else if (!window || !takes(message)) {
            TranslateMessage(&message);
            ForChar<Char>(DispatchMessageA, DispatchMessageW)(&message);
        }
    }
    return true;
}

/// Reports Cancel and lifts a block on the user's input, so that whoever cancelled keeps control.
Failure CancelAndAllowInput(InterpreterContext& context);

/// Hands the object behind a dialog to its procedure, whose creation parameter names only the interpreter.
template <typename Dialog>
struct OpeningDialog : SubsystemState {
    Dialog* Next = nullptr;
};

}  // namespace zor
