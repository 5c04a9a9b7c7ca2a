// Telling whether two names mean one program.
#pragma once

#include "base/text.h"

namespace zor {

/// A program that is named with a drive or a folder is compared with all of `path`, whether either uses
/// long or short names; a bare one only with its file name. Without an extension it has ".EXE".
template <typename Char>
bool IsSameProgramPath(Text<Char> program, Text<Char> path);

}  // namespace zor
