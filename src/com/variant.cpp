#include "com/variant.h"

#include <cstring>

namespace zor {
namespace {

bool HasCells(VARTYPE type) {
    return VarTypeByteSize(type) != 0 && type != VT_I8 && type != VT_UI8 && type != VT_INT && type != VT_UINT;
}

}  // namespace

Bstr MakeBstr(std::wstring_view text) {
    return Bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

size_t VarTypeByteSize(VARTYPE type) {
    if (type & (VT_BYREF | VT_ARRAY)) return sizeof(void*);
    switch (type) {
        case VT_I1:
        case VT_UI1: return sizeof(BYTE);
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: return sizeof(SHORT);
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR: return sizeof(LONG);
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE: return sizeof(LONGLONG);
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN: return sizeof(void*);
        case VT_DECIMAL: return sizeof(DECIMAL);
        case VT_VARIANT: return sizeof(VARIANT);
        default: return 0;
    }
}

void* DataOf(VARIANT& variant, VARTYPE type) {
    return type == VT_VARIANT || type == VT_DECIMAL ? static_cast<void*>(&variant) : &variant.byref;
}

VARIANT ViewOf(VARTYPE type, const void* data) {
    VARIANT view{};
    std::memcpy(DataOf(view, type), data, VarTypeByteSize(type));
    if (type != VT_VARIANT) view.vt = type;
    return view;
}

VARIANT Referent(const VARIANT& variant) {
    constexpr int kLongestChain = 16;  // a server's references could go round in a circle
    VARIANT value = variant;
    for (int step = 0; value.vt & VT_BYREF; ++step) {
        if (!value.byref || step == kLongestChain) return {};
        if (WithoutByRef(value.vt) == VT_RECORD) {
            value.vt = VT_RECORD;  // a record is a pointer either way
        } else {
            value = ViewOf(WithoutByRef(value.vt), value.byref);
        }
    }
    return value;
}

ComPtr<IDispatch> DispatchOfVariant(const VARIANT& variant) {
    const VARIANT value = Referent(variant);
    if (value.vt == VT_DISPATCH) return ComPtr(value.pdispVal);
    return value.vt == VT_UNKNOWN ? ComPtr(value.punkVal).As<IDispatch>() : ComPtr<IDispatch>();
}

VARIANT MissingArgument() {
    const SCODE code = DISP_E_PARAMNOTFOUND;
    return ViewOf(VT_ERROR, &code);
}

bool IsMissingArgument(const VARIANT& variant) {
    return variant.vt == VT_ERROR && variant.scode == DISP_E_PARAMNOTFOUND;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    const VARIANT taken = other.Release();
    const Variant old(std::exchange<VARIANT>(*this, taken));
    return *this;
}

Variant::~Variant() {
    if (vt == VT_EMPTY || vt == VT_I4) return;
    UnwrapOwnByRef();
    VariantClear(this);
}

Variant Variant::FromInteger(int32_t number) {
    Variant value;
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

Variant Variant::FromText(Bstr text) {
    Variant value;
    value.vt = VT_BSTR;
    value.bstrVal = text.release();
    return value;
}

Variant Variant::FromDispatch(ComPtr<IDispatch> object) {
    Variant value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object.release();
    return value;
}

Variant Variant::FromArray(VARTYPE elementType, SAFEARRAY* array) {
    return Variant(ViewOf(VT_ARRAY | elementType, &array));
}

HRESULT Variant::CopyReferent(const VARIANT& source) {
    VARIANT value = Referent(source), copy{};
    const HRESULT result = VariantCopy(&copy, &value);
    if (SUCCEEDED(result)) *this = Variant(copy);
    return result;
}

HRESULT Variant::Copy(const VARIANT& source) {
    const VARTYPE type = source.vt;
    const HRESULT result = CopyReferent(source);
    if (FAILED(result) || !(type & VT_BYREF)) return result;
    return MakeOwnByRef(WithoutByRef(type) == VT_VARIANT) ? S_OK : E_OUTOFMEMORY;
}

bool Variant::MakeOwnByRef(bool asVariant) {
    UnwrapOwnByRef();
    const VARTYPE type = asVariant ? VARTYPE{VT_VARIANT} : vt;
    if (!HasCells(type)) return true;

    void* cell = CoTaskMemAlloc(sizeof(VARIANT));
    if (!cell) return false;
    VARIANT value = Release();
    std::memcpy(cell, DataOf(value, type), VarTypeByteSize(type));
    vt = type | VT_BYREF;
    byref = cell;
    return true;
}

void Variant::UnwrapOwnByRef() {
    if (!(vt & VT_BYREF)) return;
    const VARIANT reference = Release();
    if (!reference.byref) return;
    const VARIANT content = ViewOf(WithoutByRef(reference.vt), reference.byref);
    CoTaskMemFree(reference.byref);

    // A server may have left a reference of its own in the cell.
    if (content.vt & VT_BYREF) {
        CopyReferent(content);
    } else {
        static_cast<VARIANT&>(*this) = content;
    }
}

}  // namespace zor
