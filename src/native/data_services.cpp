#include "native/data_services.h"

#include "engine/array.h"
#include "engine/errors.h"
#include "engine/pointers.h"
#include "engine/variables.h"
#include "native/binary_buffer.h"
#include "native/extender_values.h"
#include "native/extenders.h"

namespace zor {
namespace {

constexpr int32_t kDone = 0;

/// How a service says that it could not run at all. One that needs no variable table has kDone there.
struct FrameCodes {
    int32_t NoContext, NoTable, OutOfMemory;
};

template <typename Body>
auto Serve(HGLOBAL handle, FrameCodes codes, Body body) -> std::invoke_result_t<Body, InterpreterContext&> {
    const LockedContext context(handle);
    if (!context) return codes.NoContext;
    if (!context->Variables && codes.NoTable != kDone) return codes.NoTable;
    const Restore error(context->ErrorNumber, Error::None);
    try {
        return body(*context);
    } catch (const std::exception&) {
        return codes.OutOfMemory;
    }
}

bool IsUsable(const void* buffer, int32_t size, size_t needed = sizeof(ExtArgRecord)) {
    return buffer && std::cmp_greater_equal(size, needed);
}

// Values: what variables and elements share.

struct ValueCodes {
    int32_t NoRecord, CannotHandOut, BadComValue, OutOfMemory, TextInHeap;
};

bool IsGet(int32_t request) {
    return request == ZOR_GET_ANSI || request == ZOR_GET_WIDE || request == ZOR_GET_AS_STORED;
}

/// A text form that has to be made stays with the value, since the record only points to it.
int32_t GetValue(InterpreterContext& context, ValueFields& value, int32_t request, ExtArgRecord& record,
                 const ValueCodes& codes) {
    const bool wide = request == ZOR_GET_WIDE || (request == ZOR_GET_AS_STORED && value.Has(kWideText));
    if (value.Has(kAnyText) && !(wide ? ValueToUnicode : ValueToString)(context, value)) return codes.OutOfMemory;

    ExtArgRecord lent = LendValue(context, value, wide ? kWideText : kAnsiText);
    lent.Flags &= ~(wide ? kAnsiText : kWideText);
    if (value.Has(kComValue) && !GiveOwnVariant(context, lent)) return codes.CannotHandOut;
    record = lent;
    return kDone;
}

int32_t ValueToSet(InterpreterContext& context, const ExtArgRecord& record, Value& value, const ValueCodes& codes) {
    if ((record.Flags & kAnyText) && context.Heap.Contains(record.Pointer)) return codes.TextInHeap;
    switch (ImportValue(context, record, value)) {
        case ImportOutcome::Done: return kDone;
        case ImportOutcome::BadComValue: return codes.BadComValue;
        case ImportOutcome::NoArray: return codes.NoRecord;
        default: return codes.OutOfMemory;
    }
}

// Variables.

namespace variable {

enum Code { kNoName = 2, kNameTooLong, kNotFound = 7, kTableFull = 9, kBadRequest = 12, kBadPointer };
constexpr FrameCodes kFrame{.NoContext = 5, .NoTable = 6, .OutOfMemory = 11};
constexpr ValueCodes kValue{.NoRecord = 4, .CannotHandOut = 8, .BadComValue = 10, .OutOfMemory = 11, .TextInHeap = 16};

constexpr size_t kPointerHeadLength = 37;

std::optional<PointerTarget> Resolve(InterpreterContext& context, std::string_view name) {
    if (name.size() > kPointerHeadLength && name.starts_with(kPointerPrefix)) return ParseVarPointer(context, name);
    return PointerTarget{context.Variables, VariableName(name)};
}

int32_t Set(InterpreterContext& context, const PointerTarget& target, const ExtArgRecord& record) {
    Value value(context);
    if (const int32_t code = ValueToSet(context, record, value, kValue)) return code;
    const Slot slot = target.Table->Declare(target.Name);
    if (slot == kNoSlot) return kTableFull;
    if (value.Has(kArray)) ReleaseUnclaimedArray(context, value.Array);
    MoveValue(context, value, (*target.Table)[slot]);
    return kDone;
}

void Delete(InterpreterContext& context, VariableTable& table, Slot slot) {
    if (slot == kNoSlot || table.Drop(context, slot)) return;
    // The running line is assigning it, so it keeps its slot.
    FreeValue(context, table[slot]);
    table[slot].Flags = kDeclared;
}

int32_t Handle(HGLOBAL handle, std::string_view name, ExtArgRecord* record, int32_t recordSize, int32_t request) {
    if (name.empty()) return kNoName;
    if (name.size() > kPointerHeadLength + kMaxNameLength) return kNameTooLong;
    if ((IsGet(request) || request == ZOR_SET) && !IsUsable(record, recordSize)) return kValue.NoRecord;

    return Serve(handle, kFrame, [&](InterpreterContext& context) -> int32_t {
        const auto target = Resolve(context, name);
        if (!target) return kBadPointer;
        if (request == ZOR_SET) return Set(context, *target, *record);

        const Slot slot = target->Find();
        if (IsGet(request))
            return slot == kNoSlot ? kNotFound : GetValue(context, (*target->Table)[slot], request, *record, kValue);
        if (request != ZOR_DELETE) return kBadRequest;
        Delete(context, *target->Table, slot);
        return kDone;
    });
}

}  // namespace variable

// Arrays. These codes mean the same in all their services.

enum ArrayCode { kNoArrayRecord = 2, kNotAnArray, kNoHeader, kNoElements, kBadArrayRequest = 16 };

int32_t CheckArray(const ExtArgRecord* record, int32_t recordSize) {
    if (!IsUsable(record, recordSize)) return kNoArrayRecord;
    if (!(record->Flags & kArray)) return kNotAnArray;
    return record->Pointer ? kDone : int32_t{kNoHeader};
}

int32_t CheckArrayWithElements(const ExtArgRecord* record, int32_t recordSize) {
    if (const int32_t code = CheckArray(record, recordSize)) return code;
    if (ArrayIn(*record)->DimensionCount == 0) return kNoHeader;
    return ArrayIn(*record)->Data ? kDone : int32_t{kNoElements};
}

namespace element {

enum Code { kOutOfRange = 8, kInaccessible = 10, kArrayRefused = 13 };
constexpr FrameCodes kFrame{.NoContext = 7, .NoTable = 11, .OutOfMemory = 15};
constexpr ValueCodes kValue{.NoRecord = 6, .CannotHandOut = 12, .BadComValue = 14, .OutOfMemory = 15, .TextInHeap = 17};

int32_t Handle(InterpreterContext& context, ArrayElement* element, ExtArgRecord* record, int32_t request) {
    if (!element) return kOutOfRange;
    if (!IsWritable(element, sizeof *element)) return kInaccessible;
    if (IsGet(request)) return GetValue(context, *element, request, *record, kValue);
    if (request == ZOR_DELETE) {
        FreeValue(context, *element);
        return kDone;
    }
    if (request != ZOR_SET) return kBadArrayRequest;

    if (record->Flags & kArray) return kArrayRefused;
    Value value(context);
    if (const int32_t code = ValueToSet(context, *record, value, kValue)) return code;
    MoveValue(context, value, *element);
    return kDone;
}

}  // namespace element

namespace whole_array {

enum Code { kOtherFailure = 1, kBadBuffer = 7, kBadValue = 12 };
constexpr FrameCodes kFrame{.NoContext = 5, .NoTable = 6, .OutOfMemory = kOtherFailure};

int32_t CodeOf(MessageId error) {
    static constexpr std::pair<MessageId, int32_t> kCodes[] = {
        {Error::BadArrayDimension, 8}, {Error::ArrayDimensionGap, 9},       {Error::ArrayTooLarge, 10},
        {Error::ArrayMemory, 11},      {Error::BadInitialValue, kBadValue}, {Error::ArrayEmpty, 13},
        {Error::ArrayAccess, 14},      {Error::OutOfStringMemory, 15},
    };
    for (const auto& [known, code] : kCodes) {
        if (known == error) return code;
    }
    return kOtherFailure;
}

int32_t Describe(const MyArray& array, ZorArrayInfo& info) {
    info = {{}, array.DimensionCount, array.CreatorFlag, array.ElementCount, array.DataSize};
    std::ranges::copy(array.Sizes, info.Sizes);
    return kDone;
}

int32_t Create(InterpreterContext& context, const Subscripts& sizes, ExtArgRecord& record) {
    Value value(context);
    if (!CreateArray(context, value, sizes)) return CodeOf(context.ErrorNumber);
    context.State<ExtenderState>().UnclaimedArrays.insert(value.Array);
    record = LendValue(context, value.Release(), 0);
    return kDone;
}

int32_t Fill(InterpreterContext& context, MyArray& array, const ExtArgRecord& record) {
    if (record.Flags & (kArray | kComValue)) return kBadValue;
    Value value(context);
    const bool filled = ImportValue(context, record, value) == ImportOutcome::Done && FillArray(context, array, value);
    return filled ? kDone : CodeOf(context.ErrorNumber);
}

int32_t Free(InterpreterContext& context, ExtArgRecord& record) {
    if (record.Flags & kArray) ReleaseUnclaimedArray(context, ArrayIn(record));
    ClearRecordVariant(context, record);
    record.Flags = 0;
    record.Pointer = nullptr;
    return kDone;
}

int32_t Handle(InterpreterContext& context, ExtArgRecord& record, void* buffer, int32_t size, int32_t request) {
    switch (request) {
        case ZOR_ARRAY_INFO:
            if (!IsUsable(buffer, size, sizeof(ZorArrayInfo))) return kBadBuffer;
            return Describe(*ArrayIn(record), *static_cast<ZorArrayInfo*>(buffer));
        case ZOR_ARRAY_CREATE:
            if (!IsUsable(buffer, size, sizeof(Subscripts))) return kBadBuffer;
            return Create(context, *static_cast<const Subscripts*>(buffer), record);
        case ZOR_ARRAY_FILL:
            if (!IsUsable(buffer, size)) return kBadBuffer;
            return Fill(context, *ArrayIn(record), *static_cast<const ExtArgRecord*>(buffer));
        case ZOR_ARRAY_FREE: return Free(context, record);
        default: return kBadArrayRequest;
    }
}

int32_t ConvertArrayStrings(HGLOBAL handle, const ExtArgRecord* record, int32_t recordSize,
                            bool (*convert)(InterpreterContext&, ValueFields&)) {
    if (const int32_t code = CheckArray(record, recordSize)) return code;
    return Serve(handle, kFrame, [&](InterpreterContext& context) -> int32_t {
        const auto elements = ArrayIn(*record)->Elements();
        if (elements.empty() || !IsWritable(elements.data(), elements.size_bytes())) return kOtherFailure;
        for (ArrayElement& element : elements) {
            if (element.Has(kAnyText)) convert(context, element);
        }
        return kDone;
    });
}

}  // namespace whole_array

// Binary buffers.

namespace buffer {

enum Code { kBadHandle = -2, kNoSlotLeft = -5, kNoMemory = -6, kBadEod = -7, kBadRequest = -8 };
constexpr FrameCodes kFrame{.NoContext = -3, .NoTable = -4, .OutOfMemory = kNoMemory};

intptr_t Handle(InterpreterContext& context, int32_t handle, int32_t value, int32_t request) {
    if (request == ZOR_BUFFER_ALLOCATE) {
        if (const int32_t fresh = DoBinaryAlloc(context, value)) return fresh;
        return context.ErrorNumber == Error::TooManyBinaryBuffers ? kNoSlotLeft : kNoMemory;
    }
    if (request < ZOR_BUFFER_FREE || request > ZOR_BUFFER_SET_EOD) return kBadRequest;
    BinarySlot* slot = FindBinarySlot(context, handle);
    if (!slot) return kBadHandle;

    switch (request) {
        case ZOR_BUFFER_FREE: DoBinaryFree(context, handle); return kDone;
        case ZOR_BUFFER_ADDRESS: return reinterpret_cast<intptr_t>(slot->Data);
        case ZOR_BUFFER_EOD: return slot->Eod;
        case ZOR_BUFFER_SIZE: return slot->Size;
        default: return slot->Holds(0, value) ? std::exchange(slot->Eod, value) : kBadEod;
    }
}

}  // namespace buffer
}  // namespace

extern "C" {

int32_t __cdecl DllVarHandler(HGLOBAL handle, const char* name, ExtArgRecord* record, int32_t recordSize,
                              int32_t request) {
    return variable::Handle(handle, Text<char>(name), record, recordSize, request);
}

int32_t __cdecl DllVarHandlerW(HGLOBAL handle, const wchar_t* name, ExtArgRecord* record, int32_t recordSize,
                               int32_t request) {
    return Serve(handle, variable::kFrame, [&](InterpreterContext& context) {
        const std::string converted = ToAnsi(Text<wchar_t>(name), context.Settings.ContextCodePage);
        return variable::Handle(handle, converted, record, recordSize, request);
    });
}

int32_t __cdecl DllArrHandler(HGLOBAL handle, const ExtArgRecord* array, int32_t at1, int32_t at2, int32_t at3,
                              int32_t at4, int32_t at5, ExtArgRecord* record, int32_t recordSize, int32_t request) {
    if (const int32_t code = CheckArrayWithElements(array, recordSize)) return code;
    if (!record && (IsGet(request) || request == ZOR_SET)) return element::kValue.NoRecord;
    return Serve(handle, element::kFrame, [&](InterpreterContext& context) {
        return element::Handle(context, ElementAt(*ArrayIn(*array), {at1, at2, at3, at4, at5}), record, request);
    });
}

int32_t __cdecl DllArrayServices(HGLOBAL handle, ExtArgRecord* array, int32_t recordSize, void* buffer,
                                 int32_t bufferSize, int32_t request) {
    if (!IsUsable(array, recordSize)) return kNoArrayRecord;
    const bool freesComValue = request == ZOR_ARRAY_FREE && (array->Flags & kComValue);
    if (request != ZOR_ARRAY_CREATE && !freesComValue) {
        if (const int32_t code = CheckArray(array, recordSize)) return code;
    }
    return Serve(handle, whole_array::kFrame, [&](InterpreterContext& context) {
        return whole_array::Handle(context, *array, buffer, bufferSize, request);
    });
}

int32_t __cdecl DllArrayStringsToAnsi(HGLOBAL handle, const ExtArgRecord* array, int32_t recordSize) {
    return whole_array::ConvertArrayStrings(handle, array, recordSize, ValueToString);
}

int32_t __cdecl DllArrayStringsToUnicode(HGLOBAL handle, const ExtArgRecord* array, int32_t recordSize) {
    return whole_array::ConvertArrayStrings(handle, array, recordSize, ValueToUnicode);
}

int32_t __cdecl DllArraySwapElements(HGLOBAL handle, const ExtArgRecord* array, int32_t recordSize, int32_t a1,
                                     int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t b1, int32_t b2, int32_t b3,
                                     int32_t b4, int32_t b5) {
    enum { kNoContext = 6, kOutOfRange, kInaccessible };
    if (const int32_t code = CheckArrayWithElements(array, recordSize)) return code;
    if (!LockedContext(handle)) return kNoContext;

    ArrayElement* first = ElementAt(*ArrayIn(*array), {a1, a2, a3, a4, a5});
    ArrayElement* second = ElementAt(*ArrayIn(*array), {b1, b2, b3, b4, b5});
    if (!first || !second) return kOutOfRange;
    if (!IsWritable(first, sizeof *first) || !IsWritable(second, sizeof *second)) return kInaccessible;
    std::swap(*first, *second);
    return kDone;
}

intptr_t __cdecl DllBinaryServices(HGLOBAL handle, int32_t bufferHandle, int32_t value, int32_t request) {
    if (request != ZOR_BUFFER_ALLOCATE && static_cast<uint32_t>(bufferHandle) - kFirstBinaryHandle >= kBinarySlots)
        return buffer::kBadHandle;
    return Serve(handle, buffer::kFrame,
                 [&](InterpreterContext& context) { return buffer::Handle(context, bufferHandle, value, request); });
}

int32_t __cdecl DllStoreErrorInfo(HGLOBAL handle, const char* text) {
    return Serve(handle, {.NoContext = 2, .NoTable = kDone, .OutOfMemory = kDone}, [&](InterpreterContext& context) {
        if (text && *text) AppendExtraErrorInfo(context, text);
        return kDone;
    });
}

}  // extern "C"
}  // namespace zor
