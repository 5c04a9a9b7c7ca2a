// Finding windows. A script names a window by a title pattern, by a window id, or, with the empty
// text, the host's main window. Nothing here stores an error: a missing window is a null handle.
#pragma once

#include "engine/context.h"

namespace zor {

/// The first 2049 characters of a window's text.
template <typename Char>
String<Char> WindowTitle(HWND window);

/// Empty when there is no such window.
std::string WindowClass(HWND window);

/// Empty when there is no such window.
RECT WindowRect(HWND window);

/// 0 when there is no such window.
inline DWORD ProcessOfWindow(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

inline bool TakesInput(HWND window) {
    return IsWindowVisible(window) && IsWindowEnabled(window);
}

/// The title of the helper window behind every DOS box, which lookups and lists pass over.
template <typename Char>
bool IsDosHelperTitle(View<Char> title) {
    return title == LITERAL(Char, "WinOldAp");
}

/// "abc" matches a title that begins so, "~abc" one that holds it, "~abc~" one that ends so, and "abc~"
/// the whole title. Case counts, and an empty title matches nothing, nor does a pattern of more than 2049
/// characters.
template <typename Char>
bool MatchPartialTitle(View<Char> title, View<Char> pattern);

/// "#WIN$ID#" and the handle as eight hexadecimal digits.
std::string MakeWinId(HWND window);

/// True for the form of a window id, whether or not it names a window.
template <typename Char>
bool IsWinId(View<Char> text);

/// Null unless the text is the id of a window that exists.
template <typename Char>
HWND WinIdToHandle(View<Char> text);

/// One look for a top-level window by id or pattern. Here the empty pattern matches any title.
template <typename Char>
HWND FindTopWindow(InterpreterContext& context, View<Char> name);

/// One look among all descendants of `parent`, by id or pattern.
template <typename Char>
HWND FindChildWindow(InterpreterContext& context, HWND parent, View<Char> name);

/// The window that a script names. A title is looked for once a second, for `seconds` after the first look.
template <typename Char>
HWND LookupWindow(InterpreterContext& context, View<Char> name, int32_t seconds = 0);

/// LookupWindow, for as long as IntControl 46 says.
template <typename Char>
HWND FindWindowDefaultWait(InterpreterContext& context, Text<Char> name) {
    return LookupWindow<Char>(context, name, context.Settings.WindowLookupWait);
}

}  // namespace zor
