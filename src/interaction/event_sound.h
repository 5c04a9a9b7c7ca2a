// The sounds that dialogs and launches play.
#pragma once

#include "engine/context.h"

namespace zor {

/// The flags with which the engine's own dialogs play their sounds.
constexpr int32_t kDialogSoundFlags = 99;

/// Plays a named system event sound or a wave file. Callers look at SoundsEnabled themselves.
int32_t PlayEventSound(InterpreterContext& context, Text<char> name, int32_t flags = kDialogSoundFlags);

/// Only tests replace it, because they cannot listen.
inline auto* PlaySoundEntry = sndPlaySoundA;

}  // namespace zor
