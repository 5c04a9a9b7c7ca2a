// The two ways in which WinHelp starts a viewer. Only tests replace them.
#pragma once

#include <windows.h>

namespace zor {

inline auto* ClassicHelpEntry = WinHelpA;
inline auto* HtmlHelpStartEntry = ShellExecuteA;

}  // namespace zor
