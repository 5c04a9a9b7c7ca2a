// What the DLL's dialogs and window classes have in common.
#pragma once

#include "engine/context.h"

namespace zor {

/// Notes whose dialog this is. The entry lasts until the window is gone or the interpreter is torn down.
void RegisterDialogContext(HWND dialog, InterpreterContext& context);

/// The interpreter that a dialog was registered for, or null; with `complain`, after an "Internal Error" box.
InterpreterContext* DlgPointLookup(HWND dialog, bool complain = false);

/// The frame of a dialog procedure whose creation parameter is the context. It answers with
/// `body(context)`, which sees every message from WM_INITDIALOG on. Running out of memory stores the error
/// and ends the dialog with -1.
template <typename Body>
INT_PTR WithDialogContext(HWND dialog, UINT message, LPARAM lParam, Body body) {
    const bool starts = message == WM_INITDIALOG;
    InterpreterContext* context = starts ? reinterpret_cast<InterpreterContext*>(lParam)
                                         : DlgPointLookup(dialog, message == WM_COMMAND && IsWindowVisible(dialog));
    if (!context) return FALSE;
    try {
        if (starts) RegisterDialogContext(dialog, *context);
        return body(*context);
    } catch (const std::exception&) {
        context->Fail(Error::OutOfMemory);
        return EndDialog(dialog, -1);
    }
}

/// Moves a window to the middle of the primary screen, without repainting it.
bool CenterWindow(HWND window);

/// The caption for IDOK or IDCANCEL: the script's choice by ButtonNames, or the usual one.
std::wstring ButtonCaption(const InterpreterContext& context, int button);

/// Gives a dialog's IDOK and IDCANCEL their captions, which uses up the script's choice.
void SetButtonCaptions(InterpreterContext& context, HWND dialog);

/// Registers a class as this DLL's. One that exists already counts as registered.
bool RegisterWindowClass(WNDCLASSA description);
bool RegisterWindowClass(WNDCLASSW description);

/// Where a window of a class from RegisterDialogWindowClass may keep one pointer.
constexpr int kDialogWindowData = DLGWINDOWEXTRA;

/// Registers a class whose windows look like dialogs and work with IsDialogMessage.
template <typename Char>
bool RegisterDialogWindowClass(const Char* name, WNDPROC procedure);

}  // namespace zor
