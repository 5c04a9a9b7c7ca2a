// Owners for BSTRs and VARIANTs, and the rules for VARIANTs that are references.
#pragma once

#include <string_view>

#include "base/com_ptr.h"
#include "base/owners.h"

namespace zor {

using Bstr = Owned<BSTR, SysFreeString>;

/// Empty when memory ran out.
Bstr MakeBstr(std::wstring_view text);

/// A null BSTR is the empty text.
inline std::wstring_view BstrText(BSTR text) {
    return text ? std::wstring_view(text, SysStringLen(text)) : L"";
}

constexpr VARTYPE WithoutByRef(VARTYPE type) {
    return type & ~VT_BYREF;
}

/// The bytes that one value of a type takes in an array or behind a reference; 0 when it has no such form.
size_t VarTypeByteSize(VARTYPE type);

/// Where a VARIANT keeps a value of this type. A VARIANT or a DECIMAL fills all of it.
void* DataOf(VARIANT& variant, VARTYPE type);

/// The value of this type that lies at `data`, as a VARIANT that owns nothing.
VARIANT ViewOf(VARTYPE type, const void* data);

/// The value itself, or what it refers to, as a VARIANT that owns nothing. A null reference is VT_EMPTY.
VARIANT Referent(const VARIANT& variant);

/// The IDispatch that a value or its referent yields; empty when there is none.
ComPtr<IDispatch> DispatchOfVariant(const VARIANT& variant);

/// What stands for an argument that was left out.
VARIANT MissingArgument();
bool IsMissingArgument(const VARIANT& variant);

/// A VARIANT of our own. When it is a reference, it owns the cell that it refers to, and a cell never holds
/// another reference. What a server fills in goes into a ServerVariant first.
class Variant : public VARIANT {
public:
    Variant() : VARIANT{} {}
    /// Takes over what `owned` holds.
    explicit Variant(const VARIANT& owned) : VARIANT(owned) {}
    Variant(Variant&& other) noexcept : VARIANT(other.Release()) {}
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant FromInteger(int32_t number);
    static Variant FromText(Bstr text);
    static Variant FromDispatch(ComPtr<IDispatch> object);
    static Variant FromArray(VARTYPE elementType, SAFEARRAY* array);

    VARIANT Release() { return std::exchange<VARIANT>(*this, {}); }

    /// Becomes a copy of the value, or of its referent.
    HRESULT CopyReferent(const VARIANT& source);
    /// The same, but the copy of a reference is a reference too.
    HRESULT Copy(const VARIANT& source);

    /// Moves the value into a cell: of its own type, or a whole VARIANT. A value of a type that has no cells
    /// stays as it is. False when memory ran out.
    bool MakeOwnByRef(bool asVariant);
    /// Takes the value back out of its cell, if it is in one.
    void UnwrapOwnByRef();
};

/// A VARIANT for a server to fill. A reference in it points into the server's memory.
struct ServerVariant : VARIANT {
    ServerVariant() : VARIANT{} {}
    ServerVariant(const ServerVariant&) = delete;
    ~ServerVariant() { VariantClear(this); }
};

}  // namespace zor
