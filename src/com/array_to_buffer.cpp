// BinaryAllocArray: the elements of an array, back to back as machine values.
#include "com/safe_array.h"
#include "native/binary_buffer.h"

namespace zor {
namespace {

/// 0 for a type that is more than its bytes.
size_t PackedSize(VARTYPE type) {
    constexpr VARTYPE kPlainTypes[] = {VT_I1,   VT_UI1, VT_I2, VT_UI2,   VT_BOOL, VT_I4,   VT_UI4,    VT_INT,
                                       VT_UINT, VT_R4,  VT_R8, VT_ERROR, VT_CY,   VT_DATE, VT_DECIMAL};
    return std::ranges::find(kPlainTypes, type) == std::end(kPlainTypes) ? 0 : VarTypeByteSize(type);
}

int32_t BufferHolding(InterpreterContext& context, std::string_view bytes) {
    if (bytes.size() > INT32_MAX) return context.Fail(Error::BinaryAllocFailed);
    const int32_t handle = DoBinaryAlloc(context, static_cast<int32_t>(bytes.size()));
    if (handle) FindBinarySlot(context, handle)->Assign(bytes);
    return handle;
}

int32_t SafeArrayToBinaryBuffer(InterpreterContext& context, const VARIANT& array) {
    const size_t size = PackedSize(array.vt & VT_TYPEMASK);
    if (size == 0) return context.Fail(Error::ElementTypeUnsupported);
    if (array.parray && SafeArrayGetDim(array.parray) > 1) return context.Fail(Error::WrongSubscriptCount);
    const auto shape = ShapeOf(context, array);
    if (!shape || shape->ElementCount == 0) return context.FailIfClear(Error::ArrayEmpty);

    const SafeArrayData data(array.parray);
    if (!data || SafeArrayGetElemsize(array.parray) != size) return context.Fail(Error::SafeArrayData);
    return BufferHolding(context, {data.get(), size * shape->ElementCount});
}

/// The element as a VARIANT that owns nothing, if it has the form `kind`; else VT_EMPTY.
VARIANT ElementAs(const ValueFields& element, ValueFlags kind) {
    if (!element.Has(kind) || ObjectOf(element)) return {};
    if (kind == kComValue) return Referent(element.Variant);
    return kind == kInteger ? ViewOf(VT_I4, &element.Integer) : ViewOf(VT_R8, &element.Float);
}

int32_t ScriptArrayToBinaryBuffer(InterpreterContext& context, const MyArray& array) {
    if (array.DimensionCount > 1) return context.Fail(Error::WrongSubscriptCount);
    if (array.ElementCount == 0) return context.Fail(Error::ArrayEmpty);
    const ArrayElement& first = array.Data[0];
    const ValueFlags kind = first.Has(kInteger) ? kInteger : first.Has(kFloat) ? kFloat : kComValue;
    const VARTYPE type = ElementAs(first, kind).vt;
    const size_t size = PackedSize(type);
    if (size == 0) return context.Fail(Error::ElementTypeUnsupported);

    std::string bytes;
    for (const ArrayElement& element : array.Elements()) {
        VARIANT value = ElementAs(element, kind);
        if (value.vt != type) return context.Fail(Error::ElementTypesDiffer);
        bytes.append(static_cast<char*>(DataOf(value, type)), size);
    }
    return BufferHolding(context, bytes);
}

Value DoBinaryAllocArray(InterpreterContext& context, Value& array) {
    if (!array.Has(kArray) && !array.HasComArray()) return context.Fail(Error::ParameterNotAnArray);
    Value handle(context);
    handle.SetInteger(array.Has(kArray) ? ScriptArrayToBinaryBuffer(context, *array.Array)
                                        : SafeArrayToBinaryBuffer(context, Referent(array.Variant)),
                      kInteger | kBinaryHandle);
    return handle;
}

}  // namespace

BUILTIN(BinaryAllocArray, Quiet(Bind<DoBinaryAllocArray>));

}  // namespace zor
