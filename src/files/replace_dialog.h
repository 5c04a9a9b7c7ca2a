// Asking the user whether a file may be replaced.
#pragma once

#include "engine/context.h"

namespace zor {

enum class ReplaceDecision { Replace, Keep, Cancel, SourceMissing };

/// The user's answers. The first four hold for one file, the others for all that follow.
enum class ReplaceMode { Ask, Overwrite, UseNewer, UseOlder, Skip, OverwriteAll, UseNewerAll, UseOlderAll, Cancel };

/// Decides by `mode`, or else shows the dialog and leaves the answer there. In log mode that is Cancel.
template <typename Char>
ReplaceDecision ConfirmFileReplace(InterpreterContext& context, ReplaceMode& mode, Text<Char> source,
                                   Text<Char> target);

}  // namespace zor
