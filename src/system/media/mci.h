// Multimedia commands, and the hidden window that learns when one has ended.
#pragma once

#include "engine/context.h"

namespace zor {

/// Its windows take the context's handle as their creation parameter.
constexpr char kNotifyWindowClass[] = "qr8wcmmn";

/// A class that exists already counts as registered.
bool RegisterNotifyWindowClass();

/// Only tests replace it, because they have no sequencer that ends a piece.
inline auto* MciSendEntry = mciSendStringA;

}  // namespace zor
