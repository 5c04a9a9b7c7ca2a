// Text to and from controls. The callers work in UTF-16 on every system; off the NT family, where
// windows know only ANSI, it is converted here, at the last moment.
#pragma once

#include "base/platform.h"
#include "base/text.h"

namespace zor {

/// Picks the form of a system function that suits the platform: `ForPlatform(DefDlgProcA, DefDlgProcW)(...)`.
template <typename Function>
Function* ForPlatform(Function* ansi, Function* wide) {
    return Platform.IsWinNT ? wide : ansi;
}

/// SendMessage in the platform's form. The last parameter is a number or a pointer.
template <typename Parameter = LPARAM>
LRESULT Send(HWND window, UINT message, WPARAM first = 0, Parameter second = 0) {
    const auto send = ForPlatform(SendMessageA, SendMessageW);
    if constexpr (std::is_pointer_v<Parameter>) {
        return send(window, message, first, reinterpret_cast<LPARAM>(second));
    } else {
        return send(window, message, first, static_cast<LPARAM>(second));
    }
}

/// Overwrites a text that may hold a password.
template <typename Char>
void WipeText(String<Char>& text) {
    SecureZeroMemory(text.data(), text.size() * sizeof(Char));
}

/// Lets `fill` write at most `length` characters and a terminator, in the platform's character type,
/// to the address that it is given.
template <typename Fill>
std::wstring ReceiveText(LRESULT length, Fill fill) {
    if (length <= 0) return {};
    if (Platform.IsWinNT) {
        std::wstring text(length + 1, L'\0');
        fill(static_cast<void*>(text.data()));
        text.resize(UpToTerminator(text.data(), length).size());
        return text;
    }
    std::string ansi(length + 1, '\0');
    fill(static_cast<void*>(ansi.data()));
    std::wstring text = ToWide(UpToTerminator(ansi.data(), length));
    WipeText(ansi);
    return text;
}

/// Sends a message whose last parameter is a text.
LRESULT SendText(HWND window, UINT message, WPARAM first, Text<wchar_t> text);

/// The whole text of a window; empty for no window.
std::wstring ControlText(HWND window);

/// Does nothing, and fails, for no window.
bool SetControlText(HWND window, Text<wchar_t> text);

/// Overwrites an edit control's own copy of its text, if that is a password.
void WipePassword(HWND edit);

/// The rectangle of a control in its parent's client area.
RECT RectInParent(HWND control);

/// Repaints a control and what lies behind it, as a transparent one needs after any change.
void RepaintBehind(HWND control);

}  // namespace zor
