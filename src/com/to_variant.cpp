#include "com/to_variant.h"

#include "com/buffer_values.h"
#include "com/safe_array.h"
#include "library/date_time.h"

namespace zor {
namespace {

bool AsksNoConversion(VARTYPE type) {
    return type == VT_EMPTY || type == VT_VARIANT;
}

bool TryChangeType(Variant& value, VARTYPE type) {
    Variant converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, type))) return false;
    value = std::move(converted);
    return true;
}

/// Neither the value nor the type is a reference.
bool ChangeComType(InterpreterContext& context, Variant& value, VARTYPE type) {
    if (AsksNoConversion(type) || type == value.vt || TryChangeType(value, type)) return true;
    return context.Fail(Error::OleTypeMismatch);
}

bool IntegerToVariant(InterpreterContext& context, int32_t integer, VARTYPE type, Variant& result) {
    if (type == VT_BOOL) integer = integer ? VARIANT_TRUE : VARIANT_FALSE;
    switch (type) {
        case VT_BOOL:
        case VT_I1:
        case VT_I2:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4: result = Variant(ViewOf(type, &integer)); return true;  // scripts rely on getting the low bits
        default: result = Variant::FromInteger(integer); return ChangeComType(context, result, type);
    }
}

bool SetBstr(InterpreterContext& context, std::wstring_view text, Variant& result) {
    result = Variant::FromText(MakeBstr(text));
    return result.bstrVal || context.Fail(Error::OleMemory);
}

/// With the prefix the text must be a number; without it, it may also stay a text.
bool AmountToVariant(InterpreterContext& context, std::wstring_view text, VARTYPE type, Variant& result) {
    const std::wstring_view prefix = type == VT_CY ? L"#CURRENCY:" : L"#DECIMAL:";
    const bool marked = text.size() > prefix.size() && StartsWithNoCase(text, prefix);
    if (!SetBstr(context, text.substr(marked ? prefix.size() : 0), result)) return false;
    if (TryChangeType(result, type) || !marked) return true;
    return context.Fail(type == VT_CY ? Error::BadCurrencyText : Error::BadDecimalText);
}

bool DateToVariant(InterpreterContext& context, std::wstring_view text, Variant& result) {
    static const auto convert =
        SystemFunction<decltype(SystemTimeToVariantTime)>("OLEAUT32.DLL", "SystemTimeToVariantTime");
    const auto parsed = ParseYmdHms(ToAnsi(text));
    SYSTEMTIME time = ToSystemTime(parsed.value_or(YmdHms{}));
    if (DATE date = 0; parsed && convert && convert(&time, &date)) {
        result = Variant(ViewOf(VT_DATE, &date));
        return true;
    }
    if (!SetBstr(context, text, result)) return false;
    TryChangeType(result, VT_DATE);
    return true;
}

bool TextToVariant(InterpreterContext& context, std::wstring_view text, VARTYPE type, Variant& result) {
    switch (type) {
        case VT_ARRAY | VT_UI1:
        case VT_ARRAY | VT_VARIANT: {
            const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
            return MakeByteArray(context, bytes, std::max<size_t>(bytes.size(), 1), result);
        }
        case VT_CY:
        case VT_DECIMAL: return AmountToVariant(context, text, type, result);
        case VT_DATE: return DateToVariant(context, text, result);
        default: return SetBstr(context, text, result) && ChangeComType(context, result, type);
    }
}

bool ComValueToVariant(InterpreterContext& context, const ValueFields& value, VARTYPE type, Variant& result) {
    if (const CComObjectAg* object = ObjectOf(value)) {
        if (!object->Holder) return context.Fail(Error::OleTypeMismatch);
        result = Variant::FromDispatch(object->Holder->Dispatch);
    } else if (const HRESULT copied = result.Copy(value.Variant); FAILED(copied)) {
        return FailWithHresult(context, copied, "VariantCopy");
    }
    const bool staysAsItIs = type == result.vt || AsksNoConversion(type) || (type & VT_ARRAY) || (result.vt & VT_ARRAY);
    if (staysAsItIs || IsMissingArgument(result)) return true;

    result.UnwrapOwnByRef();
    return ChangeComType(context, result, WithoutByRef(type)) && ReferIfAsked(context, result, type);
}

bool PlainValueToVariant(InterpreterContext& context, const ValueFields& value, VARTYPE type, Variant& result) {
    if (value.Has(kFloat)) {
        result = Variant(ViewOf(VT_R8, &value.Float));
        return ChangeComType(context, result, type);
    }
    if (value.Has(kInteger)) return IntegerToVariant(context, value.Integer, type, result);
    if (value.Has(kWideText)) return TextToVariant(context, TextOf<wchar_t>(context, value), type, result);

    // Under a code page that the system does not know, the server must not get an empty text instead.
    const Text<char> text = TextOf<char>(context, value);
    const std::wstring wide = ToWide(text, context.Settings.ContextCodePage);
    if (wide.empty() && !text.empty()) return context.Fail(Error::OleMemory);
    return TextToVariant(context, wide, type, result);
}

}  // namespace

bool ReferIfAsked(InterpreterContext& context, Variant& value, VARTYPE type) {
    return !(type & VT_BYREF) || value.MakeOwnByRef(WithoutByRef(type) == VT_VARIANT) || context.Fail(Error::OleMemory);
}

bool ScriptValueToVariant(InterpreterContext& context, const ValueFields& value, VARTYPE type, Variant& result) {
    result = Variant();
    if (type == VT_NULL) {
        result.vt = VT_NULL;
        return true;
    }
    if (value.Has(kArray)) return ArrayToSafeArray(context, *value.Array, type, result);
    if (value.Has(kComValue)) return ComValueToVariant(context, value, type, result);
    if (IsBinaryHandle(value)) return BufferToVariant(context, value.Integer, result);
    if (!value.Has(kAnyValue) || value.Has(kFileHandle)) {
        result = Variant(MissingArgument());
        return true;
    }
    return PlainValueToVariant(context, value, WithoutByRef(type), result) && ReferIfAsked(context, result, type);
}

bool ConvertToComValue(InterpreterContext& context, ValueFields& value, VARTYPE type) {
    const int32_t buffer = IsBinaryHandle(value) && type != VT_NULL ? value.Integer : 0;
    Variant converted;
    if (!ScriptValueToVariant(context, value, type, converted)) return false;
    SetComValue(context, value, std::move(converted));
    if (buffer) {
        value.Integer = buffer;
        value.Flags |= kInteger | kBinaryHandle;
    }
    return true;
}

bool ArgToComValue(InterpreterContext& context, Value& value) {
    return value.Has(kComValue) || ConvertToComValue(context, value, VT_EMPTY);
}

}  // namespace zor
