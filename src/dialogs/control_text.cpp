#include "dialogs/control_text.h"

namespace zor {

LRESULT SendText(HWND window, UINT message, WPARAM first, Text<wchar_t> text) {
    return Platform.IsWinNT ? Send(window, message, first, text.c_str())
                            : Send(window, message, first, ToAnsi(text).c_str());
}

std::wstring ControlText(HWND window) {
    const LRESULT length = window ? Send(window, WM_GETTEXTLENGTH) : 0;
    return ReceiveText(length, [&](void* buffer) { Send(window, WM_GETTEXT, length + 1, buffer); });
}

bool SetControlText(HWND window, Text<wchar_t> text) {
    return window && SendText(window, WM_SETTEXT, 0, text) > 0;
}

void WipePassword(HWND edit) {
    if (edit && Send(edit, EM_GETPASSWORDCHAR)) SetControlText(edit, std::wstring(Send(edit, WM_GETTEXTLENGTH), ' '));
}

RECT RectInParent(HWND control) {
    RECT area{};
    GetWindowRect(control, &area);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&area), 2);
    return area;
}

void RepaintBehind(HWND control) {
    const HWND parent = GetParent(control);
    if (!parent) return;
    const RECT area = RectInParent(control);
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace zor
