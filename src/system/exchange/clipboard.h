// Access to the clipboard, for all the built-ins that use it.
#pragma once

#include "engine/context.h"

namespace zor {

/// Keeps the clipboard open for the main window. While another program has it, the constructor waits, for
/// half a minute at most or until the script is stopped. It stores no error.
class [[nodiscard]] OpenedClipboard {
public:
    explicit OpenedClipboard(InterpreterContext& context);
    OpenedClipboard(const OpenedClipboard&) = delete;
    ~OpenedClipboard();

    explicit operator bool() const { return open_; }

private:
    bool open_ = false;
};

/// SetClipboardData. Only tests replace it, to make it fail.
inline auto* SetClipboardDataEntry = SetClipboardData;

}  // namespace zor
