// The object that describes a control's event to a dialog procedure.
#pragma once

#include <string>
#include <vector>

#include "com/com_class.h"

namespace zor {

/// One argument. It keeps the type that the control gave it, unless that is VT_VARIANT.
class ComEventParameter : public InterfaceDataDispatch {
public:
    ComEventParameter(VARTYPE type, Variant value);
    const Variant& Current() const { return value_; }

private:
    HRESULT Get(DISPID id, std::span<const VARIANT> arguments, Variant& result) override;
    HRESULT Put(DISPID id, const VARIANT& value) override;

    const VARTYPE type_;
    Variant value_;
};

/// Has `identifier`, `eventname`, `count`, `parameters(n).value` and, to be set, `return`.
class ComEventObject : public InterfaceDataDispatch {
public:
    ComEventObject(int32_t identifier, std::wstring name);

    HRESULT AddParameter(const VARIANT& argument);
    /// `index` counts from 0.
    const Variant& ParameterValue(size_t index) const { return parameters_[index]->Current(); }
    Variant TakeReturnValue() { return std::move(returned_); }

private:
    HRESULT Get(DISPID id, std::span<const VARIANT> arguments, Variant& result) override;
    HRESULT Put(DISPID id, const VARIANT& value) override;
    HRESULT GetParameter(VARIANT item, Variant& result) const;

    const int32_t identifier_;
    const std::wstring name_;
    std::vector<ComPtr<ComEventParameter>> parameters_;
    Variant returned_;
};

}  // namespace zor
