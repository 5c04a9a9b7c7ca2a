// COM values in script records: storing, copying, freeing and counting them. The functions that the engine
// and the extenders call are declared in their services.h.
#pragma once

#include "com/com_object.h"
#include "native/services.h"

namespace zor {

/// Replaces `target` by the COM value, as it is.
void SetComValue(InterpreterContext& context, ValueFields& target, Variant value);

/// Replaces `target` by what a server gave: an object if it yields an IDispatch, else a copy of the value or
/// its referent. A failure is noted under `label`.
bool SetFromVariant(InterpreterContext& context, ValueFields& target, const VARIANT& value,
                    std::string_view label = "VariantCopy");

/// Operands share a COM array with their variable. This gives `value` one of its own, which it may change.
bool UnshareComArray(InterpreterContext& context, ValueFields& value);

/// True for an object value, and for an interface or a reference to one, even a null one.
bool HoldsInterface(const ValueFields& value);

/// The integer of such a value.
int32_t InterfaceNumberOf(const ValueFields& value);

// The memory report. It covers the variables of the current table and the elements of their arrays.

int32_t DebugCountComObjects(const InterpreterContext& context);
/// The integers of the objects, separated by CR LF or by a TAB.
std::string DebugListComObjects(const InterpreterContext& context, bool crlf);
/// How many values hold the object with this integer.
int32_t DebugCountObjectRefs(const InterpreterContext& context, int32_t number);

}  // namespace zor
