// Binding the events of an object to script code.
#pragma once

#include "com/event_handler.h"

namespace zor {

/// Binds an event of the object to a user-defined function, in place of any earlier handler. For a control,
/// `function` is its dialog's procedure. The events end when the last copy of the aggregate goes.
bool AddEventHandler(InterpreterContext& context, CComObjectAg& object, std::wstring_view event,
                     std::string_view function, std::optional<DialogEventTarget> dialog = std::nullopt);

/// True when a handler was removed. It is no error when the object has never had one.
bool RemoveEventHandler(const CComObjectAg& object, std::wstring_view event);

/// After a call into a server: has the engine pump after this line, if the call can have queued an event.
void NoteServerCall(InterpreterContext& context, ComObjectHolder& object);

}  // namespace zor
