// The life of a dialog's controls: making their windows, changing them, and storing what they hold.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

/// Makes and fills every control, in tab order. False after reporting an error.
bool CreateControls(Dialog& dialog);

/// The window style that a control starts with.
DWORD InitialWindowStyle(const Control& control);

/// A child of the dialog with the control's place and id; null after reporting an error.
HWND CreateControlWindow(const Control& control, const char* windowClass, Text<wchar_t> text, DWORD style,
                         DWORD extendedStyle, void* creationData = nullptr);

/// Adds or removes style bits on a live control, without repainting it. True when any of them applied.
bool ApplyControlStyle(Control& control, bool add, uint32_t bits);

/// Checks or unchecks a button in its record. Checking a radio button unchecks the rest of its group.
void SetChecked(Control& button, bool checked);
/// Shows what the records say about a check box, or about a radio button's whole group.
void ShowChecks(const Control& button);

/// Selects all of an edit control's text, or places the caret as its style asks.
void SetEditSelection(const Control& edit);

/// A YmdHms text, whose time of day is not checked (24 o'clock counts as 0); nothing for a bad date.
std::optional<SYSTEMTIME> ParseCalendarDate(std::string_view text);
std::string CalendarDate(const Control& calendar);

/// Stores the controls' values in their variables. False when the file list wants the dialog kept open.
bool SaveControlValues(Dialog& dialog);

/// Overwrites what was typed into password boxes, which are about to be destroyed.
void WipePasswords(const Dialog& dialog);

}  // namespace zor
