// The named constants of an object's type library.
#include "com/com_values.h"
#include "engine/array.h"
#include "engine/builtin.h"

namespace zor {
namespace {

/// Of two constants with the same name, the first stays.
HRESULT LoadConstant(InterpreterContext& context, ITypeInfo* type, UINT index, ConstantTable& table) {
    constexpr WORD kNotForScripts = VARFLAG_FHIDDEN | VARFLAG_FRESTRICTED | VARFLAG_FNONBROWSABLE;
    VarDescription variable(type);
    HRESULT result = type->GetVarDesc(index, variable.put());
    if (FAILED(result) || variable->varkind != VAR_CONST || (variable->wVarFlags & kNotForScripts)) return result;

    Bstr name;
    UINT count = 0;
    Variant value;
    result = type->GetNames(variable->memid, name.put(), 1, &count);
    if (SUCCEEDED(result)) result = value.CopyReferent(*variable->lpvarValue);
    if (SUCCEEDED(result))
        table.try_emplace(ToAnsi(BstrText(name.get()), context.Settings.ContextCodePage), std::move(value));
    return result;
}

HRESULT LoadEnumeration(InterpreterContext& context, ITypeLib* library, UINT index, ConstantTable& table) {
    TYPEKIND kind{};
    ComPtr<ITypeInfo> type;
    HRESULT result = library->GetTypeInfoType(index, &kind);
    if (SUCCEEDED(result) && kind == TKIND_ENUM) result = library->GetTypeInfo(index, type.put());
    if (!type) return result;

    const TypeAttributes attributes(type.get());
    result = attributes.Result;
    for (UINT variable = 0; SUCCEEDED(result) && variable < attributes->cVars; ++variable)
        result = LoadConstant(context, type.get(), variable, table);
    return result;
}

HRESULT LoadTypeLibConstants(InterpreterContext& context, ITypeInfo* type, ConstantTable& table) {
    ComPtr<ITypeLib> library;
    UINT ownIndex = 0;
    HRESULT result = type->GetContainingTypeLib(library.put(), &ownIndex);
    const UINT count = library ? library->GetTypeInfoCount() : 0;
    for (UINT index = 0; SUCCEEDED(result) && index < count; ++index)
        result = LoadEnumeration(context, library.get(), index, table);
    return result;
}

Value DoObjectConstantsGet(InterpreterContext& context, Value& value) {
    Value constants(context);
    const CComObjectAg* object = ObjectFromVariant(context, value);
    if (!object) return constants;
    ITypeInfo* type = object->Holder ? object->Holder->TypeInfo() : nullptr;

    ConstantTable table;
    const HRESULT result = type ? LoadTypeLibConstants(context, type, table) : E_NOTIMPL;
    if (FAILED(result) && result != E_NOTIMPL) return FailWithHresult(context, result, "CResultVar::CreateComObject");
    if (FAILED(result) || table.empty()) return context.Fail(Error::NoConstants);

    CComObjectAg aggregate;
    aggregate.Constants = std::make_shared<const ConstantTable>(std::move(table));
    SetObjectValue(context, constants, std::move(aggregate));
    return constants;
}

/// Row 0 holds the count; each further row a name and its value.
Value DoObjectConstToArray(InterpreterContext& context, Value& constants) {
    constexpr int32_t kColumns = 2;
    const CComObjectAg* object = ObjectOf(constants);
    if (!object || !object->Constants) return context.Fail(Error::NotAConstantsObject);
    const auto count = static_cast<int32_t>(object->Constants->size());

    Value result(context);
    const MyArray* array = CreateArray(context, result, {count + 1, kColumns});
    if (!array) return result;
    ArrayElement* row = array->Data;
    InitValue(row[0], count);
    InitValue(row[1]);
    for (const auto& [name, value] : *object->Constants) {
        row += kColumns;
        if (!SetStringValue<char>(context, row[0], name) || !SetFromVariant(context, row[1], value)) break;
    }
    return result;
}

}  // namespace

BUILTIN(ObjectConstantsGet, Bind<DoObjectConstantsGet>);
BUILTIN(ObjectConstToArray, Quiet(Bind<DoObjectConstToArray>));

}  // namespace zor
