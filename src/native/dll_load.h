// The DLLs that a script keeps loaded, and the "?number" texts by which it holds them.
#pragma once

#include "engine/context.h"

namespace zor {

/// The module that a handle text names; nothing for a text that does not begin with '?'.
std::optional<HMODULE> ModuleOfHandleText(std::string_view text);

struct LoadOutcome {
    OwnedModule Module;
    DWORD Error = 0;  // the system's code, if there is no module
};

/// LoadLibrary without the system's box about a missing file.
LoadOutcome LoadQuietly(Text<char> file);

/// Frees what DllLoad loaded and DllFree did not free.
void FreeLoadedLibraries(InterpreterContext& context);

}  // namespace zor
