#include "com/buffer_values.h"

#include "com/safe_array.h"
#include "com/to_variant.h"

namespace zor {
namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

/// By the data type of BinaryOleType.
constexpr VARTYPE kTypeSent[] = {
    VT_EMPTY,         VT_BSTR,           VT_BYREF | VT_BSTR, kByteArray,        VT_BYREF | VT_I1, VT_BYREF | VT_I2,
    VT_BYREF | VT_I4, VT_BYREF | VT_UI1, VT_BYREF | VT_UI2,  VT_BYREF | VT_UI4, VT_BYREF | VT_R4, VT_BYREF | VT_R8,
};

/// The text has as many characters as the buffer has bytes, so that a server can fill it in place.
bool TextBufferToVariant(InterpreterContext& context, const BinarySlot& buffer, Variant& result) {
    std::wstring text;
    if (buffer.ComDirection & kBufferIn)
        text = ToWide(UpToTerminator(buffer.Data, buffer.Eod), context.Settings.ContextCodePage);
    text.resize(buffer.Size);
    result = Variant::FromText(MakeBstr(text));
    return result.bstrVal || context.Fail(Error::OleMemory);
}

bool NumberBufferToVariant(InterpreterContext& context, BinarySlot& buffer, VARTYPE type, Variant& result) {
    const auto size = static_cast<int32_t>(VarTypeByteSize(type));
    if (buffer.Size < size) return context.Fail(Error::OleBinaryBufferTooSmall);
    buffer.Eod = size;
    result = Variant(ViewOf(type, buffer.Data));
    return true;
}

/// Makes `bytes` the contents, in a larger block if need be.
bool StoreBytes(InterpreterContext& context, BinarySlot& buffer, std::string_view bytes) {
    const size_t needed = std::max<size_t>(bytes.size(), 1);
    const bool fits = needed <= static_cast<size_t>(buffer.Size);
    if (!fits && (needed > INT32_MAX || !buffer.Allocate(static_cast<int32_t>(needed))))
        return context.Fail(Error::BinaryAllocFailed);
    if (bytes.empty()) buffer.Data[0] = 0;
    return buffer.Assign(bytes);
}

bool TextToBuffer(InterpreterContext& context, const VARIANT& value, BinarySlot& buffer) {
    const bool nothing = value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
    if (!nothing && value.vt != VT_BSTR) return context.Fail(Error::OleTypeMismatch);
    if (!nothing && !value.bstrVal) return true;

    std::fill_n(buffer.Data, buffer.Size, 0);
    return nothing ||
           StoreBytes(context, buffer, ToAnsi(Text<wchar_t>(value.bstrVal), context.Settings.ContextCodePage));
}

bool ByteArrayToBuffer(InterpreterContext& context, const VARIANT& value, BinarySlot& buffer) {
    if (value.vt != kByteArray && value.vt != (VT_ARRAY | VT_I1)) return context.Fail(Error::OleTypeMismatch);
    const auto shape = ShapeOf(context, value);
    if (!shape) return false;
    if (shape->ElementCount == 0) return StoreBytes(context, buffer, "");

    const SafeArrayData data(shape->Array);
    return data ? StoreBytes(context, buffer, {data.get(), shape->ElementCount}) : context.Fail(Error::SafeArrayData);
}

bool NumberToBuffer(InterpreterContext& context, VARIANT value, VARTYPE type, BinarySlot& buffer) {
    // An output parameter comes back in the server's type, which need not be the buffer's.
    Variant number;
    if (FAILED(VariantChangeType(&number, &value, 0, type))) return context.Fail(Error::OleTypeMismatch);
    return StoreBytes(context, buffer, {static_cast<char*>(DataOf(number, type)), VarTypeByteSize(type)});
}

}  // namespace

BinarySlot* GetTypedBuffer(InterpreterContext& context, int32_t handle) {
    BinarySlot* buffer = GetBinarySlot(context, handle);
    if (!buffer) return nullptr;
    if (buffer->ComDataType == 0) return context.Fail(Error::OleBufferUntyped);
    if (static_cast<size_t>(buffer->ComDataType) >= std::size(kTypeSent))
        return context.Fail(Error::OleBufferTypeUnsupported);
    return buffer;
}

bool IsSentAsBytes(InterpreterContext& context, int32_t handle) {
    const Restore error(context.ErrorNumber);
    const BinarySlot* buffer = GetTypedBuffer(context, handle);
    return buffer && kTypeSent[buffer->ComDataType] == kByteArray && (buffer->ComDirection & kBufferIn);
}

bool BufferToVariant(InterpreterContext& context, int32_t handle, Variant& result) {
    BinarySlot* buffer = GetTypedBuffer(context, handle);
    if (!buffer) return false;
    const VARTYPE type = kTypeSent[buffer->ComDataType], base = WithoutByRef(type);
    if (base == kByteArray)
        return MakeByteArray(context, buffer->ComDirection & kBufferIn ? buffer->Contents() : "", buffer->Eod, result);

    const bool made = base == VT_BSTR ? TextBufferToVariant(context, *buffer, result)
                                      : NumberBufferToVariant(context, *buffer, base, result);
    return made && ReferIfAsked(context, result, type);
}

bool BufferWriteBack(InterpreterContext& context, int32_t handle, const VARIANT& argument) {
    BinarySlot* buffer = GetTypedBuffer(context, handle);
    if (!buffer) return false;
    if (!(buffer->ComDirection & kBufferOut)) return true;

    const VARIANT value = Referent(argument);
    switch (const VARTYPE type = WithoutByRef(kTypeSent[buffer->ComDataType])) {
        case VT_BSTR: return TextToBuffer(context, value, *buffer);
        case kByteArray: return ByteArrayToBuffer(context, value, *buffer);
        default: return NumberToBuffer(context, value, type, *buffer);
    }
}

}  // namespace zor
