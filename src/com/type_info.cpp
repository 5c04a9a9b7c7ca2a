#include "com/type_info.h"

#include <ocidl.h>

#include <array>

namespace zor {
namespace {

constexpr WORD kCallOrGet = INVOKE_FUNC | INVOKE_PROPERTYGET;

/// Aliases and scopes in a damaged library could lead to themselves.
constexpr int kDeepestNesting = 32;

ComPtr<ITypeInfo> ReferencedType(ITypeInfo* type, HREFTYPE reference) {
    ComPtr<ITypeInfo> other;
    type->GetRefTypeInfo(reference, other.put());
    return other;
}

ComPtr<ITypeInfo> ImplementedType(ITypeInfo* type, UINT index) {
    HREFTYPE reference = 0;
    if (FAILED(type->GetRefTypeOfImplType(index, &reference))) return {};
    return ReferencedType(type, reference);
}

ComPtr<ITypeLib> LibraryOf(ITypeInfo* type) {
    ComPtr<ITypeLib> library;
    UINT index = 0;
    if (type) type->GetContainingTypeLib(library.put(), &index);
    return library;
}

VARTYPE TypeDescToVarType(ITypeInfo* owner, const TYPEDESC& description, int depth = 0);

VARTYPE UserTypeToVarType(ITypeInfo* owner, HREFTYPE reference, int depth) {
    const ComPtr type = ReferencedType(owner, reference);
    if (!type) return VT_EMPTY;
    const TypeAttributes attributes(type.get());
    if (!attributes) return VT_EMPTY;

    switch (attributes->typekind) {
        case TKIND_ENUM: return VT_I4;
        case TKIND_RECORD: return VT_RECORD;
        case TKIND_INTERFACE: return attributes->wTypeFlags & TYPEFLAG_FDUAL ? VT_DISPATCH : VT_UNKNOWN;
        case TKIND_DISPATCH: return VT_DISPATCH;
        case TKIND_COCLASS: return attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE ? VT_DISPATCH : VT_UNKNOWN;
        case TKIND_ALIAS: return TypeDescToVarType(type.get(), attributes->tdescAlias, depth);
        default: return VT_EMPTY;
    }
}

VARTYPE TypeDescToVarType(ITypeInfo* owner, const TYPEDESC& description, int depth) {
    if (++depth > kDeepestNesting) return VT_EMPTY;
    switch (description.vt) {
        case VT_PTR: return VT_BYREF | TypeDescToVarType(owner, *description.lptdesc, depth);
        case VT_SAFEARRAY: return VT_ARRAY | TypeDescToVarType(owner, *description.lptdesc, depth);
        case VT_CARRAY: return VT_CARRAY | TypeDescToVarType(owner, description.lpadesc->tdescElem, depth);
        case VT_USERDEFINED: return UserTypeToVarType(owner, description.hreftype, depth);
        case VT_VOID:
        case VT_HRESULT: return VT_EMPTY;
        default: return description.vt;
    }
}

ComMemberDesc FuncDescToMemberDesc(ITypeInfo* owner, const FUNCDESC& function) {
    // The array that collects a variable number of arguments is the server's affair: a caller passes them singly.
    constexpr SHORT kVariableArguments = -1;
    const bool collects = function.cParamsOpt == kVariableArguments;

    ComMemberDesc member;
    member.Id = function.memid;
    member.OptionalCount = collects ? 1 : function.cParamsOpt;
    member.ReturnType = TypeDescToVarType(owner, function.elemdescFunc.tdesc);
    member.FirstPutKind = static_cast<WORD>(function.invkind);
    for (int number = 0; number < function.cParams; ++number) {
        const ELEMDESC& parameter = function.lprgelemdescParam[number];
        const USHORT direction = parameter.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT);
        member.Parameters.push_back({TypeDescToVarType(owner, parameter.tdesc), direction});
    }
    if (collects && !member.Parameters.empty()) member.Parameters.back().Type = VT_EMPTY;
    return member;
}

ULONG HashOf(const std::wstring& name) {
    return LHashValOfNameSys(SYS_WIN32, LOCALE_USER_DEFAULT, name.c_str());
}

struct Binding {
    HRESULT Result = S_OK;
    DESCKIND Kind = DESCKIND_NONE;
    ComMemberDesc Member;

    bool IsFunction() const { return Kind == DESCKIND_FUNCDESC; }
    bool IsVariable() const { return Kind == DESCKIND_VARDESC; }
};

/// Looks a name up in a type, and in the further scopes that this leads to.
Binding BindName(ITypeInfo* type, std::wstring name, WORD kinds) {
    Binding binding;
    ComPtr<ITypeComp> scope;
    binding.Result = type->GetTypeComp(scope.put());
    for (int depth = 0; scope && depth < kDeepestNesting; ++depth) {
        ComPtr<ITypeInfo> owner;
        BINDPTR found{};
        const HRESULT result = scope->Bind(name.data(), HashOf(name), kinds, owner.put(), &binding.Kind, &found);
        if (FAILED(result)) return {result == E_OUTOFMEMORY ? result : DISP_E_MEMBERNOTFOUND, DESCKIND_NONE, {}};

        scope = ComPtr<ITypeComp>::Adopt(binding.Kind == DESCKIND_TYPECOMP ? found.lptcomp : nullptr);
        if (!owner) continue;
        if (binding.IsFunction()) {
            const TypeDescription<FUNCDESC, &ITypeInfo::ReleaseFuncDesc> function(owner.get(), found.lpfuncdesc);
            binding.Member = FuncDescToMemberDesc(owner.get(), *found.lpfuncdesc);
        } else if (binding.IsVariable() || binding.Kind == DESCKIND_IMPLICITAPPOBJ) {
            const VarDescription variable(owner.get(), found.lpvardesc);
            if (binding.IsVariable())
                binding.Member.Parameters.push_back({TypeDescToVarType(owner.get(), variable->elemdescVar.tdesc), 0});
        }
    }
    return binding;
}

/// For a member that the object has but its type does not list: another type of the library may.
ComMemberDesc FindMemberInTypeLib(ITypeInfo* type, const std::wstring& name, DISPID id) {
    constexpr USHORT kMostMatches = 16;
    const ComPtr library = LibraryOf(type);
    std::wstring spelling = name;  // the library overwrites it with its own
    LPOLESTR names = spelling.data();
    if (MEMBERID own = MEMBERID_NIL; SUCCEEDED(type->GetIDsOfNames(&names, 1, &own))) id = own;

    std::array<ITypeInfo*, kMostMatches> found{};
    std::array<MEMBERID, kMostMatches> ids{};
    USHORT count = kMostMatches;
    if (!library || FAILED(library->FindName(names, HashOf(name), found.data(), ids.data(), &count))) return {};
    std::array<ComPtr<ITypeInfo>, kMostMatches> types;
    for (size_t index = 0; index < count; ++index) types[index] = ComPtr<ITypeInfo>::Adopt(found[index]);

    for (size_t index = 0; index < count; ++index) {
        if (ids[index] == MEMBERID_NIL) continue;
        const Binding binding = BindName(types[index].get(), name, kCallOrGet);
        if (binding.IsVariable() || (binding.IsFunction() && binding.Member.Id == id)) return binding.Member;
    }
    return {};
}

ComPtr<ITypeInfo> GetTypeInfoOfGuidInLib(ITypeInfo* type, const CLSID& classId) {
    ComPtr<ITypeInfo> found;
    if (const ComPtr library = LibraryOf(type)) library->GetTypeInfoOfGuid(classId, found.put());
    return found;
}

ComPtr<ITypeInfo> GetClassTypeInfo(const ComPtr<IDispatch>& object, ITypeInfo* type, CLSID classId) {
    ComPtr<ITypeInfo> found;
    if (classId != CLSID_NULL) found = GetTypeInfoOfGuidInLib(type, classId);
    if (found) return found;

    if (const auto provider = object.As<IProvideClassInfo>()) {
        provider->GetClassInfo(found.put());
    } else if (const auto persist = object.As<IPersist>(); persist && SUCCEEDED(persist->GetClassID(&classId))) {
        found = GetTypeInfoOfGuidInLib(type, classId);
    }
    return found;
}

}  // namespace

ComPtr<ITypeInfo> DispatchTypeOf(IDispatch* object) {
    constexpr UINT kDispatchHalf = static_cast<UINT>(-1);
    UINT count = 0;
    ComPtr<ITypeInfo> type;
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0) return {};
    if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, type.put())) || !type) return {};

    const TypeAttributes attributes(type.get());
    if (!attributes) return {};
    if (attributes->typekind == TKIND_DISPATCH) return type;
    if (attributes->typekind != TKIND_INTERFACE || !(attributes->wTypeFlags & TYPEFLAG_FDUAL)) return {};

    const ComPtr half = ImplementedType(type.get(), kDispatchHalf);
    if (!half) return {};
    const TypeAttributes halfAttributes(half.get());
    return halfAttributes && halfAttributes->typekind == TKIND_DISPATCH ? half : ComPtr<ITypeInfo>();
}

ComMemberDesc BindMemberTypes(ITypeInfo* type, const std::wstring& name, DISPID id) {
    const Binding binding = BindName(type, name, kCallOrGet);
    const bool unlisted = SUCCEEDED(binding.Result) && binding.Kind == DESCKIND_NONE;
    return unlisted ? FindMemberInTypeLib(type, name, id) : binding.Member;
}

ComMemberDesc BindPutTypes(ITypeInfo* type, const std::wstring& name) {
    Binding put = BindName(type, name, INVOKE_PROPERTYPUT);
    const Binding putRef = BindName(type, name, INVOKE_PROPERTYPUTREF);
    if (!put.IsFunction()) return putRef.IsFunction() || putRef.IsVariable() ? putRef.Member : put.Member;

    if (putRef.IsFunction() && !putRef.Member.Parameters.empty()) {
        put.Member.SecondPutKind = putRef.Member.FirstPutKind;
        put.Member.SecondValueType = putRef.Member.Parameters.back().Type;
    }
    return put.Member;
}

ComPtr<ITypeInfo> FindSourceInterface(IDispatch* object, ITypeInfo* type, const CLSID& classId) {
    constexpr INT kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
    const ComPtr classType = GetClassTypeInfo(ComPtr(object), type, classId);
    if (!classType) return {};

    const TypeAttributes attributes(classType.get());
    for (UINT index = 0; attributes && index < attributes->cImplTypes; ++index) {
        INT flags = 0;
        if (SUCCEEDED(classType->GetImplTypeFlags(index, &flags)) && (flags & kDefaultSource) == kDefaultSource)
            return ImplementedType(classType.get(), index);
    }
    return {};
}

HRESULT FindEventDispid(ITypeInfo* source, const std::wstring& name, ComMemberDesc& event) {
    Binding binding = BindName(source, name, kCallOrGet);
    if (FAILED(binding.Result)) return binding.Result;
    event = std::move(binding.Member);
    return binding.IsFunction() ? S_OK : DISP_E_MEMBERNOTFOUND;
}

}  // namespace zor
