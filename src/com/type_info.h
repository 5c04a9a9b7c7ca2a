// What an object's type information says about its members and events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/com_ptr.h"

namespace zor {

/// Owns a description that a type handed out.
template <typename Description, void (STDMETHODCALLTYPE ITypeInfo::*Release)(Description*)>
class TypeDescription {
public:
    explicit TypeDescription(ITypeInfo* type, Description* description = nullptr)
        : type_(type), description_(description) {}
    TypeDescription(const TypeDescription&) = delete;
    ~TypeDescription() {
        if (description_) (type_.get()->*Release)(description_);
    }

    explicit operator bool() const { return description_ != nullptr; }
    const Description* operator->() const { return description_; }
    Description** put() { return &description_; }

private:
    const ComPtr<ITypeInfo> type_;
    Description* description_;
};

using VarDescription = TypeDescription<VARDESC, &ITypeInfo::ReleaseVarDesc>;

/// A type's attributes; empty when they cannot be had.
struct TypeAttributes : TypeDescription<TYPEATTR, &ITypeInfo::ReleaseTypeAttr> {
    explicit TypeAttributes(ITypeInfo* type) : TypeDescription(type), Result(type->GetTypeAttr(put())) {}
    const HRESULT Result;
};

struct ComParameter {
    VARTYPE Type = VT_EMPTY;  // empty when it is not known
    USHORT Direction = 0;     // PARAMFLAG_FIN and PARAMFLAG_FOUT; neither means both

    bool IsInput() const { return Direction != PARAMFLAG_FOUT; }
    bool IsOutput() const { return Direction != PARAMFLAG_FIN; }
};

/// A method, a property's get or put, or an event. Without type information it has no parameters.
struct ComMemberDesc {
    MEMBERID Id = MEMBERID_NIL;
    std::vector<ComParameter> Parameters;
    size_t OptionalCount = 0;
    VARTYPE ReturnType = VT_EMPTY;

    // A property can have a put and a putref. Parameters are those of the first that it has.
    WORD FirstPutKind = 0, SecondPutKind = 0;
    VARTYPE SecondValueType = VT_EMPTY;

    /// One that is not described has neither type nor direction.
    ComParameter Parameter(size_t number) const {
        return number < Parameters.size() ? Parameters[number] : ComParameter{};
    }
};

/// The dispatch type of an object; empty when it has none.
ComPtr<ITypeInfo> DispatchTypeOf(IDispatch* object);

/// The method or property get of this name, whose DISPID the object gave as `id`.
ComMemberDesc BindMemberTypes(ITypeInfo* type, const std::wstring& name, DISPID id);

/// The property put of this name.
ComMemberDesc BindPutTypes(ITypeInfo* type, const std::wstring& name);

/// The default source interface of an object's class; empty when there is none. `type` and `classId` are
/// what is known of the object, and may be null.
ComPtr<ITypeInfo> FindSourceInterface(IDispatch* object, ITypeInfo* type, const CLSID& classId);

/// Describes an event of a source interface. DISP_E_MEMBERNOTFOUND when it has none of that name.
HRESULT FindEventDispid(ITypeInfo* source, const std::wstring& name, ComMemberDesc& event);

}  // namespace zor
