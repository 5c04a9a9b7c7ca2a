#include "com/event_object.h"

namespace zor {
namespace {

enum EventMember : DISPID { kIdentifier, kEventName, kCount, kParameters, kReturn };

constexpr InterfaceDataDispatch::Member kEventMembers[] = {
    {L"identifier", kIdentifier, DISPATCH_PROPERTYGET, 0}, {L"eventname", kEventName, DISPATCH_PROPERTYGET, 0},
    {L"count", kCount, DISPATCH_PROPERTYGET, 0},           {L"parameters", kParameters, DISPATCH_PROPERTYGET, 1},
    {L"return", kReturn, DISPATCH_PROPERTYPUT, 0},
};

constexpr InterfaceDataDispatch::Member kParameterMembers[] = {
    {L"value", DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0},
};

}  // namespace

ComEventParameter::ComEventParameter(VARTYPE type, Variant value)
    : InterfaceDataDispatch(kParameterMembers), type_(type), value_(std::move(value)) {}

HRESULT ComEventParameter::Get(DISPID, std::span<const VARIANT>, Variant& result) {
    if (const HRESULT copied = result.CopyReferent(value_); FAILED(copied)) result = Variant(ViewOf(VT_ERROR, &copied));
    return S_OK;
}

HRESULT ComEventParameter::Put(DISPID, const VARIANT& value) {
    VARIANT given = Referent(value);
    if (type_ == VT_VARIANT || type_ == given.vt) return value_.CopyReferent(given);
    Variant converted;
    const HRESULT result = VariantChangeType(&converted, &given, 0, type_);
    if (SUCCEEDED(result)) value_ = std::move(converted);
    return result;
}

ComEventObject::ComEventObject(int32_t identifier, std::wstring name)
    : InterfaceDataDispatch(kEventMembers), identifier_(identifier), name_(std::move(name)) {}

HRESULT ComEventObject::AddParameter(const VARIANT& argument) {
    Variant value;
    const HRESULT result = value.CopyReferent(argument);
    if (SUCCEEDED(result))
        parameters_.push_back(MakeComObject<ComEventParameter>(WithoutByRef(argument.vt), std::move(value)));
    return result;
}

HRESULT ComEventObject::Get(DISPID id, std::span<const VARIANT> arguments, Variant& result) {
    if (id == kParameters) return GetParameter(arguments[0], result);
    if (id == kEventName) {
        result = Variant::FromText(MakeBstr(name_));
        return result.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    result = Variant::FromInteger(id == kCount ? static_cast<int32_t>(parameters_.size()) : identifier_);
    return S_OK;
}

HRESULT ComEventObject::GetParameter(VARIANT item, Variant& result) const {
    Variant number;
    if (FAILED(VariantChangeType(&number, &item, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
    if (number.lVal < 1 || static_cast<size_t>(number.lVal) > parameters_.size()) return E_INVALIDARG;
    result = Variant::FromDispatch(ComPtr<IDispatch>(parameters_[number.lVal - 1].get()));
    return S_OK;
}

HRESULT ComEventObject::Put(DISPID, const VARIANT& value) {
    return returned_.CopyReferent(value);
}

}  // namespace zor
