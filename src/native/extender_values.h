// Values on their way to and from extenders, as ExtArgRecords.
#pragma once

#include "engine/value.h"

namespace zor {

/// A record that lends the value's array, or its text in the form `text` (0 for none). The flags are the
/// value's own, and a COM value is not yet the extender's: see GiveOwnVariant.
ExtArgRecord LendValue(const InterpreterContext& context, const ValueFields& value, uint32_t text);

/// Replaces the COM value in such a record by a copy that plain VariantClear can release.
bool GiveOwnVariant(InterpreterContext& context, ExtArgRecord& record);

/// Releases the COM value of a record, if it has one.
void ClearRecordVariant(InterpreterContext& context, ExtArgRecord& record);

/// True for the engine's wrapper of an object, which no extender can have come by honestly.
constexpr bool IsScriptObject(const ExtArgRecord& record) {
    return (record.Flags & kComValue) && (record.Flags & kComObject);
}

inline MyArray* ArrayIn(const ExtArgRecord& record) {
    return static_cast<MyArray*>(const_cast<void*>(record.Pointer));
}

enum class ImportOutcome { Done, BadComValue, NoArray, OutOfMemory };

/// Makes `value` a copy of what the record holds, with the flags that are backed by something. An
/// array gets one more reference.
ImportOutcome ImportValue(InterpreterContext& context, const ExtArgRecord& record, Value& value);

/// Ends the extender's own hold on an array that was made for it. Any other array is left alone.
void ReleaseUnclaimedArray(InterpreterContext& context, MyArray* array);

}  // namespace zor
