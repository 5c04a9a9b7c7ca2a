// Creating objects and binding to existing ones.
#pragma once

#include "com/com_object.h"

namespace zor {

/// Initialises OLE for this interpreter, once. False, with the error stored, when that fails.
bool EnsureOleInitialized(InterpreterContext& context);

/// True for a name that is bound as a moniker rather than created as a ProgID.
bool IsMonikerName(std::wstring_view name);

/// A new instance, on another machine if `server` is given. Either text may be null.
Value CreateObjectValue(InterpreterContext& context, const wchar_t* progId, const wchar_t* server = nullptr);

/// With only a name, the object of that moniker; with only a ProgID, its running instance; with both, the file
/// loaded into a new instance, or for an empty name just the new instance.
Value GetObjectValue(InterpreterContext& context, const wchar_t* name, const wchar_t* progId);

}  // namespace zor
