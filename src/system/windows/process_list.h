// Which programs are running. A search that fails is noted in the settings file, but is no script error.
#pragma once

#include "engine/context.h"

namespace zor {

/// What stands for the name of a program that runs in the 16-bit subsystem.
constexpr std::string_view k16BitProgram = "(16-bit application)";

/// The id of a process that runs the program, 0 when there is none, nothing when the search failed. The
/// NT family goes by the name alone, whatever folder is given.
template <typename Char>
std::optional<DWORD> FindProcess(InterpreterContext& context, Text<Char> program, bool currentSessionOnly);

/// The program of a window: a full path for the main window and on Windows 95, 98 and Me, else its bare
/// name. Empty when it cannot be told.
template <typename Char>
String<Char> GetWindowExeName(InterpreterContext& context, HWND window);

bool IsProcessRunning(DWORD id);

/// True when this process runs under WOW64 and the window's does not.
bool IsWindowOf64BitProgram(HWND window);

}  // namespace zor
