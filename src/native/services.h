// What this folder needs from the folders above it, beyond engine/services.h.
#pragma once

#include "engine/services.h"

namespace zor {

// com

/// Gives a COM value the form that old extenders understand: a COM array becomes a script array, any
/// other value gets its natural integer, float or text form. Other values are left alone.
bool VariantValueForExtender(InterpreterContext& context, ValueFields& value);

/// Turns an object that the script owns into a plain VT_DISPATCH value with a reference of its own (flags
/// kComValue, integer 0), which VariantClear can release. Other values are left alone.
bool ObjectToDispatchForExtender(InterpreterContext& context, ValueFields& value);

// diagnostics

/// Notes a loaded extender in the trace, if a full trace is being written.
void TraceExtenderLoaded(InterpreterContext& context, const std::string& path);

// dll

extern "C" ZorDllServices DLLServices;

}  // namespace zor
