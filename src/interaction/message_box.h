// Message boxes. MessageBoxOrLog, for the engine's own, is declared in engine/services.h.
#pragma once

#include "engine/services.h"

namespace zor {

/// A box whose text comes from the script, cut to 20,000 characters. Log mode does not apply.
template <typename Char>
int MessageBoxTruncated(HWND owner, Text<Char> text, Text<Char> caption, UINT style);

}  // namespace zor
