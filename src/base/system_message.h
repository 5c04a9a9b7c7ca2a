// The system's own texts for its error codes.
#pragma once

#include <windows.h>

#include <string>

namespace zor {

/// With its closing line end; empty for a code that has no text.
std::string SystemMessageText(DWORD code);

}  // namespace zor
