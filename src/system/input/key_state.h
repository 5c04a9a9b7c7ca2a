// The state of the keyboard and of the mouse buttons.
#pragma once

#include "engine/context.h"

namespace zor {

/// @CTRL and @SHIFT, as the key and mouse functions take them.
enum HeldKey : int32_t { kWithCtrl = 1, kWithShift = 2 };

/// Presses a key, or with KEYEVENTF_KEYUP releases it.
void SendKeyboardEvent(BYTE key, DWORD flags);

/// Holds Ctrl and Shift, as HeldKey flags ask, for as long as it lives.
class [[nodiscard]] HeldKeys {
public:
    explicit HeldKeys(int32_t flags) : flags_(flags) { Send(0); }
    HeldKeys(const HeldKeys&) = delete;
    ~HeldKeys() { Send(KEYEVENTF_KEYUP); }

private:
    void Send(DWORD direction) const;

    const int32_t flags_;
};

/// Switches Caps Lock, Num Lock or Scroll Lock, and gives its previous state.
bool SetKeyToggle(BYTE key, bool on);

/// Asks the thread's key state and the mouse itself, minding that left and right may be swapped.
bool IsMouseButtonPressed(int button);

}  // namespace zor
