// What the mouse functions share: the buttons, and the windows that the cursor is over or is to go to.
#pragma once

#include "engine/context.h"

namespace zor {

struct MouseButton {
    int32_t HeldFlag;  // @LBUTTON, @RBUTTON or @MBUTTON
    WPARAM KeyFlag;    // as window messages report it
    UINT DownMessage;
    DWORD DownEvent, UpEvent;
};

inline constexpr MouseButton kLeftButton{4, MK_LBUTTON, WM_LBUTTONDOWN, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
inline constexpr MouseButton kRightButton{8, MK_RBUTTON, WM_RBUTTONDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
inline constexpr MouseButton kMiddleButton{16, MK_MBUTTON, WM_MBUTTONDOWN, MOUSEEVENTF_MIDDLEDOWN,
                                           MOUSEEVENTF_MIDDLEUP};

/// Buttons that go down and up together.
struct ButtonSet {
    WPARAM KeyFlags = 0;
    DWORD DownEvents = 0, UpEvents = 0;

    void Add(const MouseButton& button) {
        KeyFlags |= button.KeyFlag;
        DownEvents |= button.DownEvent;
        UpEvents |= button.UpEvent;
    }
};

/// The buttons whose HeldFlag is among the flags.
ButtonSet HeldButtons(int32_t flags);

POINT CursorPosition();

struct WindowUnderCursor {
    HWND Window = nullptr;
    HWND TopWindow = nullptr;  // the one to activate before a click
    bool IsOverlaid = false;   // a child that lets the mouse through to its parent, such as a label
};

/// The window is null, with the error stored, when there is none.
WindowUnderCursor WindowAtCursor(InterpreterContext& context);

/// The windows that a mouse function names; a name that is empty gives none.
struct MouseWindows {
    HWND Parent = nullptr;
    HWND Child = nullptr;

    /// The window that coordinates are relative to.
    HWND Reference() const { return Child ? Child : Parent ? Parent : GetDesktopWindow(); }
};

/// Looks again every 200 ms, `retries` times. Nothing when the error is stored or the script is to stop.
std::optional<MouseWindows> FindMouseWindow(InterpreterContext& context, Text<char> parent, Text<char> child,
                                            int retries = 0);

}  // namespace zor
