#include "com/com_class.h"

#include "base/text.h"

namespace zor {

STDMETHODIMP InterfaceDataDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

STDMETHODIMP InterfaceDataDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    std::fill_n(ids, count, DISPID_UNKNOWN);
    for (const Member& member : members_) {
        if (EqualNoCase(member.Name, names[0])) ids[0] = member.Id;
    }
    return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

STDMETHODIMP InterfaceDataDispatch::Invoke(DISPID id, REFIID, LCID, WORD kinds, DISPPARAMS* parameters, VARIANT* result,
                                           EXCEPINFO*, UINT*) {
    const auto member = std::ranges::find(members_, id, &Member::Id);
    if (member == members_.end() || !(member->Kinds & kinds)) return DISP_E_MEMBERNOTFOUND;
    if (!parameters) return E_INVALIDARG;
    const bool put = member->Kinds & kinds & DISPATCH_PROPERTYPUT;
    if (parameters->cArgs != member->ArgumentCount + put) return DISP_E_BADPARAMCOUNT;

    try {
        Variant value;
        const HRESULT outcome =
            put ? Put(id, parameters->rgvarg[0]) : Get(id, {parameters->rgvarg, parameters->cArgs}, value);
        if (result && !put) *result = value.Release();
        return outcome;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace zor
