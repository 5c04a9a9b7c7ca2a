// A SPINNER: an edit field that takes only an integer, with a pair of arrows at its right edge.
#pragma once

#include "dialogs/engine/dialog.h"

namespace zor {

/// Gives the edit field its arrows, with a range of "minimum|maximum|increment". False after reporting an error.
bool CompleteSpinner(Control& spinner, std::wstring_view range);

/// Nothing when the field holds no number.
std::optional<int32_t> SpinnerPosition(const Control& spinner);

}  // namespace zor
