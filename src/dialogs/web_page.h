// Opening the support page of the error dialog.
#pragma once

#include "engine/context.h"

namespace zor {

/// The browser's program; empty where the shell opens addresses by itself, nothing without a browser.
std::optional<std::string> FindBrowserCommand();

/// Tries the shell, then `browser`, then an internet shortcut.
bool OpenWebPage(InterpreterContext& context, Text<char> browser, Text<char> address);

}  // namespace zor
