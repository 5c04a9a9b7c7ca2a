// The DDE client.
#pragma once

#include "engine/context.h"

namespace zor {

/// Channels are numbered from 1.
constexpr int32_t kDdeChannels = 10;

/// The conversation on a script's channel; null when the channel is free or does not exist.
HCONV DdeConversationOf(InterpreterContext& context, int32_t channel);

/// The callback of every interpreter's DDEML instance. It frees the channel of a server that hangs up.
extern "C" HDDEDATA CALLBACK ClientCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                            HDDEDATA data, ULONG_PTR word1, ULONG_PTR word2);

}  // namespace zor
