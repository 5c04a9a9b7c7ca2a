#include "com/com_values.h"

namespace zor {
namespace {

/// Reading a variable must not cost a copy of its whole COM array, so its operands hold the same one.
struct SharedComArrays : SubsystemState {
    /// By the VARIANT's data word; an array with one holder is not listed.
    std::unordered_map<void*, uint32_t> FurtherHolders;
};

/// True when another holder remains.
bool LeaveSharedArray(InterpreterContext& context, const ValueFields& value) {
    if (!value.HasComArray()) return false;
    auto& holders = context.State<SharedComArrays>().FurtherHolders;
    const auto found = holders.find(value.Variant.byref);
    if (found == holders.end()) return false;
    if (--found->second == 0) holders.erase(found);
    return true;
}

std::vector<int32_t> HeldInterfaceNumbers(const InterpreterContext& context) {
    std::vector<int32_t> numbers;
    const auto note = [&](const ValueFields& value) {
        if (HoldsInterface(value)) numbers.push_back(InterfaceNumberOf(value));
    };
    const VariableTable& table = *context.Variables;
    for (Slot slot = 1; slot < table.SlotsUsed(); ++slot) {
        note(table[slot]);
        if (table[slot].Has(kArray)) std::ranges::for_each(table[slot].Array->Elements(), note);
    }
    return numbers;
}

}  // namespace

void SetComValue(InterpreterContext& context, ValueFields& target, Variant value) {
    ValueFields fresh{};
    fresh.Variant = value.Release();
    fresh.Flags = kComValue;
    MoveValue(context, fresh, target);
}

bool SetFromVariant(InterpreterContext& context, ValueFields& target, const VARIANT& value, std::string_view label) {
    if (ComPtr dispatch = DispatchOfVariant(value)) {
        SetObjectValue(context, target, std::move(dispatch));
        return true;
    }
    Variant copy;
    if (const HRESULT result = copy.CopyReferent(value); FAILED(result)) return FailWithHresult(context, result, label);
    SetComValue(context, target, std::move(copy));
    return true;
}

bool CopyVariantValue(InterpreterContext& context, const ValueFields& source, ValueFields& target) {
    if (const CComObjectAg* object = ObjectOf(source)) {
        auto* clone = new CComObjectAg(*object);
        clone->Holders = 1;
        target.Variant = source.Variant;
        target.Variant.byref = clone;
        return true;
    }
    Variant copy;
    if (const HRESULT result = copy.Copy(source.Variant); FAILED(result))
        return FailWithHresult(context, result, source.Variant.vt & VT_BYREF ? "VariantCopyInd" : "VariantCopy");
    target.Variant = copy.Release();
    return true;
}

bool ShareVariantValue(InterpreterContext& context, const ValueFields& source, ValueFields& target) {
    if (CComObjectAg* object = ObjectOf(source)) {
        ++object->Holders;
    } else if (source.HasComArray() && source.Variant.byref) {
        ++context.State<SharedComArrays>().FurtherHolders[source.Variant.byref];
    } else {
        return CopyVariantValue(context, source, target);
    }
    target.Variant = source.Variant;
    return true;
}

void ClearVariant(InterpreterContext& context, ValueFields& value) {
    const Restore error(context.ErrorNumber);
    CComObjectAg* object = ObjectOf(value);
    const bool lastHolder = object ? --object->Holders == 0 : !LeaveSharedArray(context, value);
    const VARIANT old = value.Variant;
    value.Variant = {};
    if (!lastHolder) return;

    if (object) {
        delete object;
    } else {
        const Variant released(old);
    }
}

bool UnshareComArray(InterpreterContext& context, ValueFields& value) {
    if (!value.HasComArray() || !context.State<SharedComArrays>().FurtherHolders.contains(value.Variant.byref))
        return true;
    return CopyValue(context, value, value, ComCopy::Clone);
}

bool ObjectToDispatchForExtender(InterpreterContext& context, ValueFields& value) {
    const CComObjectAg* object = ObjectOf(value);
    if (!object) return UnshareComArray(context, value);
    if (!object->Holder) return false;
    SetComValue(context, value, Variant::FromDispatch(object->Holder->Dispatch));
    return true;
}

std::string VariantTypeText(const ValueFields& value) {
    return VarTypeToText(value.Variant.vt, true);
}

bool HoldsInterface(const ValueFields& value) {
    if (!value.Has(kComValue)) return false;
    if (ObjectOf(value)) return true;
    const VARTYPE type = Referent(value.Variant).vt;
    return type == VT_DISPATCH || type == VT_UNKNOWN;
}

int32_t InterfaceNumberOf(const ValueFields& value) {
    const CComObjectAg* object = ObjectOf(value);
    return object ? ObjectNumber(*object) : InterfaceNumber(Referent(value.Variant).punkVal);
}

int32_t DebugCountComObjects(const InterpreterContext& context) {
    return static_cast<int32_t>(HeldInterfaceNumbers(context).size());
}

std::string DebugListComObjects(const InterpreterContext& context, bool crlf) {
    std::string list;
    for (const int32_t number : HeldInterfaceNumbers(context)) {
        if (number != 0) list += (list.empty() ? "" : crlf ? "\r\n" : "\t") + IntToText(number);
    }
    return list;
}

int32_t DebugCountObjectRefs(const InterpreterContext& context, int32_t number) {
    return number == 0 ? 0 : static_cast<int32_t>(std::ranges::count(HeldInterfaceNumbers(context), number));
}

}  // namespace zor
