// Lets the engine see a control's messages before its window class does.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

struct ControlMessage {
    UINT Id;
    WPARAM First;
    LPARAM Second;
};

/// Has the control's window class handle a message.
inline LRESULT PassOn(const Control& control, const ControlMessage& message) {
    return ForPlatform(CallWindowProcA, CallWindowProcW)(control.ClassProcedure, control.Window, message.Id,
                                                         message.First, message.Second);
}

using ControlProcedure = LRESULT(Control& control, const ControlMessage& message);

template <ControlProcedure* Procedure>
LRESULT CALLBACK SubclassProc(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    Control& control = *reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return Guarded(control.Owner->Context, [&] { return Procedure(control, {id, wParam, lParam}); });
}

/// The messages arrive with texts of the platform's kind.
template <ControlProcedure* Procedure>
void SubclassControl(Control& control) {
    const auto set = ForPlatform(SetWindowLongPtrA, SetWindowLongPtrW);
    set(control.Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    control.ClassProcedure = reinterpret_cast<WNDPROC>(
        set(control.Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc<Procedure>)));
}

/// A text of the platform's kind that a message or the clipboard points to.
inline std::wstring TextAt(const void* text) {
    return Platform.IsWinNT ? Text(static_cast<const wchar_t*>(text)).str()
                            : ToWide(Text(static_cast<const char*>(text)));
}

/// Answers WM_GETTEXT with a text of the engine's own.
inline LRESULT AnswerGetText(const ControlMessage& message, std::wstring_view text) {
    return Platform.IsWinNT ? XStrCopy(reinterpret_cast<wchar_t*>(message.Second), text, message.First)
                            : XStrCopy(reinterpret_cast<char*>(message.Second), ToAnsi(text), message.First);
}

}  // namespace zor
