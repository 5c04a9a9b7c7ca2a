// Bringing windows to the front, and blocking the user's keyboard and mouse.
#pragma once

#include "engine/context.h"

namespace zor {

/// Whose activation method applies: that of the engine's own dialogs, or that of the window built-ins.
enum class ActivationFor { Dialog, Script };

/// Brings a window to the front, which Windows does not simply grant to a process in the background.
bool ForceForeground(InterpreterContext& context, HWND window, ActivationFor purpose = ActivationFor::Dialog);

/// Unblocks or blocks the user's input. False when the system cannot do that.
bool AllowUserInput(InterpreterContext& context, bool allow);

/// The system's BlockInput; null where there is none. Only tests write to it.
decltype(BlockInput)*& BlockInputEntry();

/// Lets the user's input through for as long as it lives; then the script's own choice applies again.
class [[nodiscard]] InputAllowed {
public:
    explicit InputAllowed(InterpreterContext& context) : context_(context) { AllowUserInput(context, true); }
    InputAllowed(const InputAllowed&) = delete;
    ~InputAllowed() { AllowUserInput(context_, !context_.Settings.InputIgnored); }

private:
    InterpreterContext& context_;
};

}  // namespace zor
