// The integer, float and text forms of COM values. A reference is judged by what it refers to.
#include <cfloat>
#include <cmath>

#include "com/com_values.h"
#include "com/safe_array.h"
#include "library/date_time.h"

namespace zor {
namespace {

VARIANT ReferentOf(const ValueFields& value) {
    if (!value.Has(kComValue)) return {};
    if (!ObjectOf(value)) return Referent(value.Variant);
    return Variant::FromInteger(InterfaceNumberOf(value)).Release();
}

/// The form in which a value is compared, or given to an old extender; 0 when it has none.
uint32_t NaturalComKind(VARTYPE type) {
    switch (type) {
        case VT_EMPTY:
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_BOOL:
        case VT_ERROR:
        case VT_DISPATCH:
        case VT_UNKNOWN: return kInteger;
        case VT_NULL:
        case VT_CY:
        case VT_DATE:
        case VT_DECIMAL: return kAnsiText;
        case VT_R4:
        case VT_R8: return kFloat;
        case VT_BSTR: return kWideText;
        default: return 0;
    }
}

bool Coerce(InterpreterContext& context, VARIANT value, VARTYPE type, Variant& result) {
    return SUCCEEDED(VariantChangeType(&result, &value, 0, type)) || context.Fail(Error::OleTypeMismatch);
}

/// A single is cut to six decimals, which hides the digits that widening it would invent.
double FloatOf(const VARIANT& number) {
    if (number.vt == VT_R8) return number.dblVal;
    const double millionths = number.fltVal * 1000000.0;
    if (std::fabs(millionths) > FLT_MAX) return number.fltVal;
    return std::floor(static_cast<double>(static_cast<float>(millionths))) * 0.000001;
}

bool VariantToInteger(InterpreterContext& context, const VARIANT& value, int32_t& integer) {
    if (value.vt == VT_I4) {
        integer = value.lVal;
    } else if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
        integer = InterfaceNumber(value.punkVal);
    } else if (value.vt == VT_R4 || value.vt == VT_R8) {
        Value number(context);
        number.SetFloat(value.vt == VT_R4 ? value.fltVal : value.dblVal);
        if (!ValueToInteger(context, number)) return false;
        integer = number.Integer;
    } else {
        Variant number;
        if (!Coerce(context, value, VT_I4, number)) return false;
        integer = number.lVal;
    }
    return true;
}

std::string DateText(DATE date) {
    static const auto convert =
        SystemFunction<decltype(VariantTimeToSystemTime)>("OLEAUT32.DLL", "VariantTimeToSystemTime");
    SYSTEMTIME time{};
    if (!convert || !convert(date, &time)) time = {};
    return FormatYmdHms(FromSystemTime(time), true);
}

bool VariantToString(InterpreterContext& context, const VARIANT& value, std::wstring& text) {
    switch (value.vt) {
        case VT_NULL: return true;
        case VT_BSTR: text = BstrText(value.bstrVal); return true;
        case VT_DATE: text = ToWide(DateText(value.date)); return true;
        case VT_DISPATCH:
        case VT_UNKNOWN: text = ToWide(IntToText(InterfaceNumber(value.punkVal))); return true;
        case VT_CY: {
            Bstr amount;
            const HRESULT result = VarBstrFromCy(value.cyVal, LOCALE_USER_DEFAULT, 0, amount.put());
            text = BstrText(amount.get());
            return SUCCEEDED(result) || FailWithHresult(context, result, "CResultVar::VariantToString");
        }
    }
    Variant converted;
    if (!Coerce(context, value, VT_BSTR, converted)) return false;
    text = BstrText(converted.bstrVal);
    if ((value.vt == VT_R4 || value.vt == VT_R8) && IsIntegerText<wchar_t>(text)) text += L".0";
    return true;
}

template <typename Char>
bool AddTextForm(InterpreterContext& context, ValueFields& value) {
    std::wstring text;
    if (!VariantToString(context, ReferentOf(value), text)) return false;
    const String<Char> converted = Convert<Char, wchar_t>(text, context.Settings.ContextCodePage);
    if (converted.empty() && !text.empty()) return context.Fail(Error::NotConvertibleToUnicode);
    const HeapOffset offset = AllocateText<Char>(context, converted);
    if (!offset) return false;
    *ForChar<Char>(&value.AnsiText, &value.WideText) = offset;
    value.Flags |= ForChar<Char>(kAnsiText, kWideText);
    return true;
}

bool AddIntegerForm(InterpreterContext& context, ValueFields& value) {
    if (!VariantToInteger(context, ReferentOf(value), value.Integer)) return false;
    value.Flags = (value.Flags & ~kFloat) | kInteger;
    return true;
}

bool AddFloatForm(InterpreterContext& context, ValueFields& value) {
    const VARIANT referent = ReferentOf(value);
    Variant converted;
    const bool isFloat = referent.vt == VT_R4 || referent.vt == VT_R8;
    if (!isFloat && !Coerce(context, referent, VT_R8, converted)) return false;
    value.Float = FloatOf(isFloat ? referent : converted);
    if (!ObjectOf(value)) value.Flags &= ~kInteger;  // a rounded form must not win over the exact one
    value.Flags |= kFloat;
    return true;
}

}  // namespace

bool ConvertVariantValue(InterpreterContext& context, ValueFlags form, ValueFields& value) {
    if (value.Has(form)) return true;
    if (!value.Has(kComValue)) return false;
    switch (form) {
        case kInteger: return AddIntegerForm(context, value);
        case kFloat: return AddFloatForm(context, value);
        case kAnsiText: return AddTextForm<char>(context, value);
        case kWideText: return AddTextForm<wchar_t>(context, value);
        case kArray: return VariantToArray(context, value);
        default: return false;
    }
}

bool VariantValueForCompare(InterpreterContext& context, ValueFields& value) {
    return ConvertVariantValue(context, static_cast<ValueFlags>(NaturalComKind(ReferentOf(value).vt)), value);
}

bool VariantValueForExtender(InterpreterContext& context, ValueFields& value) {
    if (!value.Has(kComValue)) return true;
    return value.HasComArray() ? VariantToArray(context, value) : VariantValueForCompare(context, value);
}

bool IsVariantString(const ValueFields& value) {
    return ReferentOf(value).vt == VT_BSTR;
}

bool VariantNeedsFloat(const ValueFields& value) {
    constexpr int64_t kCurrencyScale = 10000;
    const VARIANT number = ReferentOf(value);
    switch (number.vt) {
        case VT_R4:
        case VT_R8: return true;
        case VT_CY:
            return number.cyVal.int64 % kCurrencyScale != 0 ||
                   !std::in_range<int32_t>(number.cyVal.int64 / kCurrencyScale);
        case VT_DECIMAL: return number.decVal.scale != 0 || number.decVal.Hi32 != 0 || number.decVal.Lo64 > INT32_MAX;
        default: return false;
    }
}

}  // namespace zor
