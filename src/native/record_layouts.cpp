// Hosts and extenders see the engine's records through the plain C types of zor/extender.h, which pins
// the 32-bit offsets. This file only checks that the two descriptions agree.
#include "engine/records.h"

// These records inherit their value fields, which the compiler lays out first.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace zor {

#define SAME_PLACE(ours, theirs, field) static_assert(offsetof(ours, field) == offsetof(theirs, field))

static_assert(sizeof(ValueFields) == sizeof(ZorValue));
SAME_PLACE(ValueFields, ZorValue, Float);
SAME_PLACE(ValueFields, ZorValue, Integer);
SAME_PLACE(ValueFields, ZorValue, Flags);
SAME_PLACE(ValueFields, ZorValue, AnsiText);
SAME_PLACE(ValueFields, ZorValue, WideText);

static_assert(sizeof(ValueRecord) == sizeof(ZorValueRecord));
SAME_PLACE(ValueRecord, ZorValueRecord, SourceElement);
SAME_PLACE(ValueRecord, ZorValueRecord, SourceIndex);
SAME_PLACE(ValueRecord, ZorValueRecord, SourceTable);

static_assert(sizeof(VariableRecord) == sizeof(ZorVariable));
SAME_PLACE(VariableRecord, ZorVariable, Name);
SAME_PLACE(VariableRecord, ZorVariable, IsGlobal);

static_assert(sizeof(ArrayElement) == sizeof(ZorArrayElement));
SAME_PLACE(MyArray, ZorArray, DimensionCount);
SAME_PLACE(MyArray, ZorArray, CreatorFlag);
SAME_PLACE(MyArray, ZorArray, Data);
SAME_PLACE(MyArray, ZorArray, ElementCount);
SAME_PLACE(MyArray, ZorArray, DataSize);

}  // namespace zor
