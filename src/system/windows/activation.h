// Making another program's window the active one.
#pragma once

#include "engine/context.h"

namespace zor {

/// Posts a message and gives its receiver WindowActionDelay to act on it. False when it cannot be posted.
bool PostAndWait(InterpreterContext& context, HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0);

/// Brings a window to the front or, if it is disabled, the dialog that it waits for. False when it is
/// disabled and has none, so that nothing was activated.
bool ActivateWindow(InterpreterContext& context, HWND window);

/// Tells a child window and its parent that the child is now the active one.
void ActivateChildWindow(HWND child);

enum class Activation {
    NotFound,  // the error is stored
    Disabled,  // the window cannot take input, and the focus is still elsewhere
    ChildDisabled,
    Done,
};

/// Looks a window up and activates it.
template <typename Char>
Activation ActivateNamedWindow(InterpreterContext& context, Text<Char> name);

/// The same for a window and one of its descendants.
template <typename Char>
Activation ActivateNamedChild(InterpreterContext& context, Text<Char> parent, Text<Char> child);

/// The built-in WinActivate.
template <typename Char>
bool DoWinActivate(InterpreterContext& context, Text<Char> name) {
    return ActivateNamedWindow(context, name) != Activation::NotFound;
}

}  // namespace zor
