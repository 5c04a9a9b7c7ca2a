// One run of a host's script text, from the raw block to the last line.
#pragma once

#include "engine/context.h"

namespace zor {

void SetHostWindow(InterpreterContext& context, HWND window);

/// False when the script could not be started. Otherwise its outcome is in LastRunResult and RunErrorNumber.
bool RunHostScript(InterpreterContext& context, HWND window, HGLOBAL script, ZorEntry* callback,
                   const KeywordRecord* keywords);

}  // namespace zor
