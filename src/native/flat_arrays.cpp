#include "native/flat_arrays.h"

#include "engine/array.h"
#include "native/messages.h"
#include "native/services.h"

namespace zor {
namespace {

bool SimplifyElement(InterpreterContext& context, const ValueFields& element, Value& simple) {
    if (!simple.SetCopy(element, ComCopy::Share) || !SimplifyForOldExtender(context, simple)) return false;
    return !simple.Has(kArray) || context.Fail(Error::EmbeddedArray);
}

/// The element records of an array; none unless `record` has the array's shape and a readable block.
std::span<const ExtArgRecordV2> ElementsFor(const MyArray& array, const ExtArgRecordV2& record) {
    for (size_t dimension = 0; dimension < kMaxDimensions; ++dimension) {
        if (record.Sizes[dimension] != array.Sizes[dimension]) return {};
    }
    if (record.DimensionCount != array.DimensionCount || record.CreatorFlag != array.CreatorFlag) return {};
    if (!IsReadable(record.Pointer, array.ElementCount * sizeof(ExtArgRecordV2))) return {};
    return {static_cast<const ExtArgRecordV2*>(record.Pointer), array.ElementCount};
}

}  // namespace

bool SimplifyForOldExtender(InterpreterContext& context, ValueFields& value) {
    if (value.Has(kComValue) && !value.Has(kWideText) && !VariantValueForExtender(context, value))
        return context.Fail(Error::VariantNotNative);
    return !value.Has(kWideText) || RequireText<char>(context, value);
}

FlatArrays::~FlatArrays() {
    std::ranges::sort(texts_);
    const auto repeats = std::ranges::unique(texts_);
    for (const HeapOffset text : std::span(texts_.begin(), repeats.begin())) context_.Heap.Free(text);
}

bool FlatArrays::Flatten(MyArray* array, ExtArgRecordV2& record) {
    if (!array) return context_.Fail(Error::ArrayAccess);
    if (std::ranges::max(array->Sizes) > UINT16_MAX) return context_.Fail(Error::ArrayTooLargeForExtender);
    record = {};
    record.Flags = kArray;
    for (size_t dimension = 0; dimension < kMaxDimensions; ++dimension)
        record.Sizes[dimension] = array->Sizes[dimension];
    record.DimensionCount = array->DimensionCount;
    record.CreatorFlag = array->CreatorFlag;
    if (array->ElementCount == 0) return true;

    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, array->ElementCount * sizeof(ExtArgRecordV2)));
    auto* out = static_cast<ExtArgRecordV2*>(block ? GlobalLock(block.get()) : nullptr);
    if (!out) return context_.Fail(Error::ArrayCopyMemory);
    record.Pointer = out;

    for (const ArrayElement& element : array->Elements()) {
        Value simple(context_);
        if (!SimplifyElement(context_, element, simple)) return false;
        out->Float = simple.Float;
        out->Integer = simple.Integer;
        out->Flags = simple.Flags;
        if (simple.Has(kAnsiText)) {
            out->TextOffset = texts_.emplace_back(simple.AnsiText);
            simple.Flags &= ~kAnsiText;
        }
        ++out;
    }
    arrays_.push_back({array, &record, std::move(block)});
    return true;
}

void FlatArrays::WriteBack() {
    const Restore error(context_.ErrorNumber);
    for (const Flattened& flattened : arrays_) {
        const auto records = ElementsFor(*flattened.Array, *flattened.Record);
        Adopt(records);
        for (size_t index = 0; index < records.size(); ++index) {
            ArrayElement& element = flattened.Array->Data[index];
            if (!IsUnchanged(element, records[index])) Import(records[index], element);
        }
    }
}

bool FlatArrays::Build(const ExtArgRecordV2& record, Value& result) {
    const Subscripts sizes{record.Sizes[0], record.Sizes[1], record.Sizes[2], record.Sizes[3], record.Sizes[4]};
    const MyArray* array = CreateArray(context_, result, sizes, record.CreatorFlag);
    if (!array || array->DimensionCount != record.DimensionCount) return false;
    if (array->ElementCount == 0) return true;

    const auto records = ElementsFor(*array, record);
    Adopt(records);
    for (size_t index = 0; index < records.size(); ++index) {
        if (!Import(records[index], array->Data[index])) return false;
    }
    return !records.empty();
}

/// Only the forms that such a record can carry are kept.
bool FlatArrays::Import(const ExtArgRecordV2& record, ValueFields& element) {
    ValueFields fresh{};
    if ((record.Flags & kAnsiText) && !SetStringValue<char>(context_, fresh, TextIn(record))) return false;
    fresh.Float = record.Float;
    fresh.Integer = record.Integer;
    fresh.Flags |= record.Flags & (kInteger | kFloat);
    if (fresh.Has(kInteger)) fresh.Flags |= record.Flags & (kFileHandle | kBinaryHandle);
    MoveValue(context_, fresh, element);
    return true;
}

void FlatArrays::Adopt(std::span<const ExtArgRecordV2> records) {
    for (const ExtArgRecordV2& record : records) {
        if (context_.Heap.Contains(TextIn(record).data())) texts_.push_back(HeapOffset{record.TextOffset});
    }
}

/// Empty for a record without a text, or with an offset outside the heap.
Text<char> FlatArrays::TextIn(const ExtArgRecordV2& record) const {
    const char* text = record.Flags & kAnsiText ? context_.Heap.At<char>(record.TextOffset) : nullptr;
    return context_.Heap.Contains(text) ? text : nullptr;
}

bool FlatArrays::IsUnchanged(const ValueFields& element, const ExtArgRecordV2& record) const {
    Value simple(context_);
    if (!SimplifyElement(context_, element, simple)) return true;  // nothing could have stood for it
    if (simple.Flags != record.Flags) return false;
    if (simple.Has(kInteger)) return simple.Integer == record.Integer;
    if (simple.Has(kFloat)) return simple.Float == record.Float;
    return simple.AsText<char>() == TextIn(record);
}

}  // namespace zor
