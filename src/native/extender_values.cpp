#include "native/extender_values.h"

#include "engine/array.h"
#include "native/extenders.h"
#include "native/services.h"

namespace zor {
namespace {

/// The COM part of a record, still owned by whoever owned it.
ValueFields VariantIn(const ExtArgRecord& record) {
    ValueFields value{};
    value.Variant = record.Variant;
    value.Integer = record.Integer;
    value.Flags = record.Flags & (kComValue | kComObject);
    return value;
}

}  // namespace

ExtArgRecord LendValue(const InterpreterContext& context, const ValueFields& value, uint32_t text) {
    ExtArgRecord record{value.Variant, value.Float, value.Integer, value.Flags, nullptr, 0};
    if (value.Has(kArray)) {
        record.Pointer = value.Array;
    } else if (value.Has(text)) {
        record.Pointer = context.Heap.At<void>(text == kWideText ? value.WideText : value.AnsiText);
    }
    return record;
}

bool GiveOwnVariant(InterpreterContext& context, ExtArgRecord& record) {
    const ValueFields lent = VariantIn(record);
    Value own(context, record.Integer);
    if (!CopyVariantValue(context, lent, own)) return false;
    own.Flags = lent.Flags;
    if (IsScriptObject(record)) {
        if (!ObjectToDispatchForExtender(context, own)) return false;
        record.Integer = 0;
        record.Flags &= ~(kComObject | kInteger);
    }
    record.Variant = own.Release().Variant;
    return true;
}

void ClearRecordVariant(InterpreterContext& context, ExtArgRecord& record) {
    if (!(record.Flags & kComValue)) return;
    ValueFields value = VariantIn(record);
    record.Variant.vt = VT_EMPTY;
    record.Flags &= ~kComValue;
    ClearVariant(context, value);
}

ImportOutcome ImportValue(InterpreterContext& context, const ExtArgRecord& record, Value& value) {
    constexpr uint32_t kPlainFlags = kInteger | kFloat | kFileHandle | kBinaryHandle | kDeclared;
    if (IsScriptObject(record)) return ImportOutcome::BadComValue;
    if (record.Flags & kArray) {
        if (!record.Pointer) return ImportOutcome::NoArray;
        value.SetInteger(0, kArray);
        value.Array = ShareMyArray(ArrayIn(record));
        return ImportOutcome::Done;
    }

    value.SetInteger(0, 0);
    if (record.Flags & kWideText) {
        if (!value.SetText(Text<wchar_t>(static_cast<const wchar_t*>(record.Pointer))))
            return ImportOutcome::OutOfMemory;
    } else if (record.Flags & kAnsiText) {
        if (!value.SetText(Text<char>(static_cast<const char*>(record.Pointer)))) return ImportOutcome::OutOfMemory;
    }
    value.Float = record.Float;
    value.Integer = record.Integer;
    if (record.Flags & kComValue) {
        if (!CopyVariantValue(context, VariantIn(record), value)) return ImportOutcome::BadComValue;
        value.Flags |= kComValue;
    }
    value.Flags |= record.Flags & kPlainFlags;
    return ImportOutcome::Done;
}

void ReleaseUnclaimedArray(InterpreterContext& context, MyArray* array) {
    if (context.State<ExtenderState>().UnclaimedArrays.erase(array)) FreeMyArray(context, array);
}

}  // namespace zor
