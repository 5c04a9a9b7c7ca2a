// What the windows of this folder share.
#pragma once

#include "base/platform.h"
#include "base/text.h"

namespace zor {

/// A window class of this DLL. Keep it in a static variable: it is withdrawn when the DLL is unloaded, so that
/// no later window is given a procedure that has gone.
class WindowClass {
public:
    WindowClass(const char* name, UINT style, WNDPROC procedure, HBRUSH background)
        : name_(name), style_(style), procedure_(procedure), background_(background) {}
    WindowClass(const WindowClass&) = delete;
    ~WindowClass() { UnregisterClassA(name_, DllInstance()); }

    /// A class that exists already is left as it is.
    void Register(bool wide) const {
        wchar_t wideName[kLongestName + 1] = L"";
        MultiByteToWideChar(CP_ACP, 0, name_, -1, wideName, kLongestName);
        wide ? RegisterAs<wchar_t>(wideName) : RegisterAs<char>(name_);
    }

private:
    static constexpr int kLongestName = 63;

    template <typename Char>
    void RegisterAs(const Char* name) const {
        const TypeForChar<Char, WNDCLASSA, WNDCLASSW> description{
            style_,      procedure_, 0,   0, DllInstance(), nullptr, LoadCursorA(nullptr, IDC_ARROW),
            background_, nullptr,    name};
        ForChar<Char>(RegisterClassA, RegisterClassW)(&description);
    }

    const char* const name_;
    const UINT style_;
    const WNDPROC procedure_;
    const HBRUSH background_;
};

struct WindowMessage {
    UINT Id;
    WPARAM First = 0;
    LPARAM Second = 0;
};

// Each in the form, ANSI or wide, that the window has.

inline LRESULT DefaultAnswer(HWND window, const WindowMessage& message) {
    return (IsWindowUnicode(window) ? DefWindowProcW : DefWindowProcA)(window, message.Id, message.First,
                                                                       message.Second);
}

inline LRESULT SendTo(HWND window, const WindowMessage& message) {
    return (IsWindowUnicode(window) ? SendMessageW : SendMessageA)(window, message.Id, message.First, message.Second);
}

}  // namespace zor
