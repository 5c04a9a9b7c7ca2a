// Reads a dialog definition of the format 6.1; see docs/dialog-format.md. No window is made here.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

constexpr size_t kLongestDialogCaption = 254;

/// Fills a new record from the variables that begin with `name`. False after reporting an error.
bool ReadDialogDefinition(Dialog& dialog, std::string_view name);

/// Fills a control from its thirteen fields, and gives the first fault among them, or Error::None.
MessageId ParseControlDefinition(Control& control, std::wstring_view definition);

/// Sorts the controls by their tab order, and gathers those that lie in a group box behind it.
void ArrangeInTabOrder(std::vector<Control>& controls);

}  // namespace zor
