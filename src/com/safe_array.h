// COM arrays. A script sees their dimensions in reverse order, so that both kinds of array keep their
// elements in the same order in memory, and counts every subscript from 0.
#pragma once

#include "com/com_values.h"
#include "engine/array.h"

namespace zor {

/// The array in a VARIANT, which keeps owning it, with its dimensions in the script's order.
struct SafeArrayShape {
    SAFEARRAY* Array = nullptr;  // a null one has no dimensions
    VARTYPE ElementType = VT_EMPTY;
    size_t DimensionCount = 0;
    Subscripts Sizes{}, LowerBounds{};
    size_t ElementCount = 0;
};

/// `value` is an array or refers to one. Nothing, with the error stored, when a script cannot handle it.
std::optional<SafeArrayShape> ShapeOf(InterpreterContext& context, const VARIANT& value);

/// Keeps the data of an array accessible.
class SafeArrayData {
public:
    explicit SafeArrayData(SAFEARRAY* array) {
        if (array && SUCCEEDED(SafeArrayAccessData(array, &data_))) lock_.reset(array);
    }

    explicit operator bool() const { return static_cast<bool>(lock_); }
    char* get() const { return static_cast<char*>(data_); }

private:
    void* data_ = nullptr;
    Owned<SAFEARRAY*, SafeArrayUnaccessData> lock_;
};

/// An array of `size` bytes that begins with `bytes`.
bool MakeByteArray(InterpreterContext& context, std::string_view bytes, size_t size, Variant& result);

/// The base of `type` is the type of the elements; without one, the first element decides.
bool ArrayToSafeArray(InterpreterContext& context, MyArray& array, VARTYPE type, Variant& result);

/// Replaces a COM array by a script array of COM values.
bool VariantToArray(InterpreterContext& context, ValueFields& value);

/// Stores the error unless the subscripts name an element.
bool CheckSubscripts(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts);

bool ReadSafeArrayItem(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts,
                       ValueFields& element);
bool WriteSafeArrayItem(InterpreterContext& context, const SafeArrayShape& shape, std::span<const int32_t> subscripts,
                        const ValueFields& element);

}  // namespace zor
