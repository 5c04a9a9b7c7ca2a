// The window classes of the two kinds of form.
#pragma once

namespace zor {

bool RegisterDialogBoxClass();
bool RegisterOldDialogClass();

}  // namespace zor
