#include "com/type_names.h"

namespace zor {
namespace {

struct TypeName {
    VARTYPE Type;
    std::string_view Name;
};

constexpr std::string_view kPrefix = "VT_";

// clang-format off
#define NAMED(type) TypeName{type, #type}
constexpr TypeName kScriptTypes[] = {
    NAMED(VT_ARRAY), NAMED(VT_BOOL), NAMED(VT_BSTR), NAMED(VT_CY), NAMED(VT_DATE), NAMED(VT_DECIMAL),
    NAMED(VT_DISPATCH), NAMED(VT_I1), NAMED(VT_I2), NAMED(VT_I4), NAMED(VT_NULL), NAMED(VT_R4), NAMED(VT_R8),
    NAMED(VT_UI1), NAMED(VT_UI2), NAMED(VT_UI4),
};
constexpr TypeName kOtherTypes[] = {
    NAMED(VT_EMPTY), NAMED(VT_ERROR), NAMED(VT_VARIANT), NAMED(VT_UNKNOWN), NAMED(VT_I8), NAMED(VT_UI8),
    NAMED(VT_INT), NAMED(VT_UINT), NAMED(VT_VOID), NAMED(VT_HRESULT), NAMED(VT_PTR), NAMED(VT_SAFEARRAY),
    NAMED(VT_CARRAY), NAMED(VT_USERDEFINED), NAMED(VT_LPSTR), NAMED(VT_LPWSTR), NAMED(VT_RECORD),
    NAMED(VT_FILETIME), NAMED(VT_BLOB), NAMED(VT_STREAM), NAMED(VT_STORAGE), NAMED(VT_STREAMED_OBJECT),
    NAMED(VT_STORED_OBJECT), NAMED(VT_BLOB_OBJECT), NAMED(VT_CF), NAMED(VT_CLSID), NAMED(VT_BSTR_BLOB),
    NAMED(VT_VECTOR), NAMED(VT_BYREF), NAMED(VT_RESERVED), NAMED(VT_BYREF|VT_ARRAY),
};
#undef NAMED
// clang-format on

std::string NameOf(VARTYPE type, bool stripPrefix) {
    for (const auto names : {std::span<const TypeName>(kScriptTypes), std::span<const TypeName>(kOtherTypes)}) {
        const auto found = std::ranges::find(names, type, &TypeName::Type);
        if (found != names.end()) return std::string(found->Name.substr(stripPrefix ? kPrefix.size() : 0));
    }
    return "<unknown>";
}

}  // namespace

std::optional<VARTYPE> VarTypeFromName(std::string_view name) {
    if (StartsWithNoCase(name, kPrefix)) name.remove_prefix(kPrefix.size());
    for (const TypeName& known : kScriptTypes) {
        if (EqualNoCase(name, known.Name.substr(kPrefix.size()))) return known.Type;
    }
    return std::nullopt;
}

std::string VarTypeToText(VARTYPE type, bool stripPrefix) {
    if (type == kObjectType) type = VT_DISPATCH;
    const VARTYPE base = type & VT_TYPEMASK, modifier = type & ~VT_TYPEMASK;
    if (!base || !modifier) return NameOf(type, stripPrefix);
    return NameOf(modifier, stripPrefix) + '|' + NameOf(base, stripPrefix);
}

}  // namespace zor
