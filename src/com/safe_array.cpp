#include "com/safe_array.h"

#include "com/buffer_values.h"
#include "com/to_variant.h"

namespace zor {
namespace {

using Indices = std::array<LONG, kMaxDimensions>;

bool IsElementType(VARTYPE type) {
    return !(type & ~VT_TYPEMASK) && VarTypeByteSize(type) != 0 && type != VT_I8 && type != VT_UI8;
}

/// False when the array's elements are not what its VARIANT says, or of a kind that no VARIANT holds.
bool ElementsFit(const SafeArrayShape& shape) {
    return SafeArrayGetElemsize(shape.Array) == VarTypeByteSize(shape.ElementType);
}

Indices IndicesOf(const SafeArrayShape& shape, std::span<const int32_t> subscripts) {
    Indices indices{};
    for (size_t dimension = 0; dimension < subscripts.size(); ++dimension)
        indices[subscripts.size() - 1 - dimension] = shape.LowerBounds[dimension] + subscripts[dimension];
    return indices;
}

bool ElementToVariant(InterpreterContext& context, const ValueFields& element, VARTYPE type, Variant& result) {
    if (!ScriptValueToVariant(context, element, type, result)) return false;
    result.UnwrapOwnByRef();
    return true;
}

/// Anything but a VARIANT element takes only its own type: the bits of another would be misread.
bool RequireElementType(InterpreterContext& context, const VARIANT& value, VARTYPE type) {
    return type == VT_VARIANT || value.vt == type || context.Fail(Error::OleTypeMismatch);
}

bool ChooseElementType(InterpreterContext& context, const ValueFields& first, VARTYPE& type) {
    type = VT_VARIANT;
    const bool typed =
        first.Has(kComValue) ? !first.HasComArray() : IsBinaryHandle(first) && !IsSentAsBytes(context, first.Integer);
    if (!typed) return true;
    Variant value;
    if (!ElementToVariant(context, first, VT_EMPTY, value)) return false;
    type = value.vt;
    return true;
}

SAFEARRAY* CreateLike(const MyArray& array, VARTYPE elementType) {
    std::array<SAFEARRAYBOUND, kMaxDimensions> bounds{};
    for (size_t dimension = 0; dimension < array.DimensionCount; ++dimension)
        bounds[array.DimensionCount - 1 - dimension].cElements = array.Sizes[dimension];
    return SafeArrayCreate(elementType, array.DimensionCount, bounds.data());
}

}  // namespace

std::optional<SafeArrayShape> ShapeOf(InterpreterContext& context, const VARIANT& value) {
    const VARIANT referent = Referent(value);
    SafeArrayShape shape;
    shape.Array = referent.parray;
    shape.ElementType = referent.vt & VT_TYPEMASK;
    shape.DimensionCount = shape.Array ? SafeArrayGetDim(shape.Array) : 0;
    if (shape.DimensionCount > kMaxDimensions) {
        context.Fail(Error::SafeArrayRank);
        return std::nullopt;
    }

    shape.ElementCount = shape.DimensionCount > 0;
    for (size_t dimension = 0; dimension < shape.DimensionCount; ++dimension) {
        const auto number = static_cast<UINT>(shape.DimensionCount - dimension);
        LONG lower = 0, upper = 0;
        if (FAILED(SafeArrayGetLBound(shape.Array, number, &lower)) ||
            FAILED(SafeArrayGetUBound(shape.Array, number, &upper))) {
            context.Fail(Error::SafeArrayInfo);
            return std::nullopt;
        }
        shape.LowerBounds[dimension] = lower;
        shape.Sizes[dimension] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{upper} - lower + 1, 0, INT32_MAX));
        shape.ElementCount *= shape.Sizes[dimension];
    }
    return shape;
}

bool MakeByteArray(InterpreterContext& context, std::string_view bytes, size_t size, Variant& result) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(size), 0};
    result = Variant::FromArray(VT_UI1, SafeArrayCreate(VT_UI1, 1, &bound));
    if (!result.parray) return context.Fail(Error::SafeArrayCreation);
    if (bytes.empty()) return true;

    const SafeArrayData data(result.parray);
    if (!data) return context.Fail(Error::SafeArrayData);
    std::ranges::copy(bytes, data.get());
    return true;
}

bool ArrayToSafeArray(InterpreterContext& context, MyArray& array, VARTYPE type, Variant& result) {
    // Scripts rely on these bits: `R8:array` is an array of doubles, where `I4:array` is refused.
    constexpr VARTYPE kTakesArrays = VT_ARRAY | 0x4 | 0x8;
    if (type != VT_EMPTY && !(type & kTakesArrays)) return context.Fail(Error::OleTypeMismatch);
    if (array.ElementCount == 0) return context.Fail(Error::ArrayAccess);

    const HeldArray held(context, &array);
    const VARTYPE requested = type & VT_TYPEMASK;
    VARTYPE elementType = requested;
    if (requested == VT_EMPTY && !ChooseElementType(context, array.Data[0], elementType)) return false;
    Variant made =
        Variant::FromArray(elementType, IsElementType(elementType) ? CreateLike(array, elementType) : nullptr);
    const SafeArrayData data(made.parray);
    if (!data) return context.Fail(Error::SafeArrayCreation);

    char* place = data.get();
    for (const ArrayElement& element : array.Elements()) {
        Variant value;
        if (!ElementToVariant(context, element, requested, value) || !RequireElementType(context, value, elementType))
            return false;
        VARIANT moved = value.Release();
        place = std::copy_n(static_cast<char*>(DataOf(moved, elementType)), VarTypeByteSize(elementType), place);
    }
    result = std::move(made);
    return ReferIfAsked(context, result, type & VT_BYREF);
}

bool VariantToArray(InterpreterContext& context, ValueFields& value) {
    if (!value.HasComArray()) return context.Fail(Error::OleTypeMismatch);
    const auto shape = ShapeOf(context, value.Variant);
    Value converted(context);
    const MyArray* array =
        shape ? CreateArray(context, converted, shape->ElementCount ? shape->Sizes : Subscripts{}) : nullptr;
    if (!array) return false;

    if (array->ElementCount > 0) {
        const SafeArrayData data(shape->Array);
        if (!data) return context.Fail(Error::SafeArrayData);
        if (!IsElementType(shape->ElementType) || !ElementsFit(*shape)) return context.Fail(Error::OleTypeMismatch);
        const char* place = data.get();
        for (ArrayElement& element : array->Elements()) {
            if (!SetFromVariant(context, element, ViewOf(shape->ElementType, place), "VariantToArray")) return false;
            place += VarTypeByteSize(shape->ElementType);
        }
    }
    MoveValue(context, converted, value);
    return true;
}

bool CheckSubscripts(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts) {
    if (subscripts.size() != shape.DimensionCount) return context.Fail(Error::WrongSubscriptCount);
    for (size_t dimension = 0; dimension < subscripts.size(); ++dimension) {
        if (subscripts[dimension] < 0 || subscripts[dimension] >= shape.Sizes[dimension])
            return context.Fail(Error::SubscriptOutOfBounds);
    }
    return true;
}

bool ReadSafeArrayItem(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts,
                       ValueFields& element) {
    if (!CheckSubscripts(context, shape, subscripts)) return false;
    Indices indices = IndicesOf(shape, subscripts);
    void* place = nullptr;
    if (!ElementsFit(shape) || FAILED(SafeArrayPtrOfIndex(shape.Array, indices.data(), &place)))
        return context.Fail(Error::SafeArrayInfo);
    return SetFromVariant(context, element, ViewOf(shape.ElementType, place));
}

bool WriteSafeArrayItem(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts,
                        const ValueFields& element) {
    const VARTYPE type = shape.ElementType;
    if (!CheckSubscripts(context, shape, subscripts)) return false;
    if (!IsElementType(type) || !ElementsFit(shape)) return context.Fail(Error::OleTypeMismatch);
    Variant value;
    if (!ElementToVariant(context, element, type, value) || !RequireElementType(context, value, type)) return false;

    const bool isPointer = type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN;
    Indices indices = IndicesOf(shape, subscripts);
    return SUCCEEDED(SafeArrayPutElement(shape.Array, indices.data(), isPointer ? value.byref : DataOf(value, type))) ||
           context.Fail(Error::SafeArrayInfo);
}

int32_t SafeArrayArrInfo(InterpreterContext& context, const ValueFields& value, int32_t request) {
    enum { kIsArray = -1, kDimensionCount = 0, kElementCount = 6 };
    if (request == kIsArray) return value.HasComArray();
    if (!value.HasComArray()) return context.Fail(Error::ParameterNotAnArray);
    const auto shape = ShapeOf(context, value.Variant);
    if (!shape) return 0;

    if (request < kDimensionCount || request > kElementCount) return context.Fail(Error::BadArrInfoRequest);
    if (request == kDimensionCount) return static_cast<int32_t>(shape->DimensionCount);
    return request == kElementCount ? static_cast<int32_t>(shape->ElementCount) : shape->Sizes[request - 1];
}

}  // namespace zor
