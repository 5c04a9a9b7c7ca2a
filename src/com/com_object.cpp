#include "com/com_object.h"

namespace zor {

// Each of these calls the server, which can raise an event whose handler comes back here and answers first.

ITypeInfo* ComObjectHolder::TypeInfo() {
    if (!typeInfo_) {
        ComPtr type = DispatchTypeOf(Dispatch.get());
        if (!typeInfo_) typeInfo_ = std::move(type);
    }
    return typeInfo_->get();
}

bool ComObjectHolder::IsProxy() {
    if (!isProxy_) isProxy_ = static_cast<bool>(Dispatch.As<IClientSecurity>());
    return *isProxy_;
}

const ComMemberDesc& ComObjectHolder::Describe(DISPID id, const std::wstring& name, bool put) {
    auto& cache = put ? puts_ : calls_;
    if (const auto known = cache.find(id); known != cache.end()) return known->second;

    ComMemberDesc member;
    if (ITypeInfo* type = TypeInfo()) member = put ? BindPutTypes(type, name) : BindMemberTypes(type, name, id);
    return cache.try_emplace(id, std::move(member)).first->second;
}

int32_t InterfaceNumber(const void* pointer) {
    // An address is aligned, so its lowest bit can mark one that does not fit.
    const uint64_t address = reinterpret_cast<uintptr_t>(pointer), upper = address >> 32;
    return static_cast<int32_t>(upper ? (address ^ upper << 20) | 1 : address);
}

int32_t ObjectNumber(const CComObjectAg& object) {
    return object.Holder ? InterfaceNumber(object.Dispatch()) : InterfaceNumber(object.Constants.get());
}

void SetObjectValue(InterpreterContext& context, ValueFields& target, CComObjectAg object) {
    object.Holders = 1;
    ValueFields value{};
    value.Integer = ObjectNumber(object);
    value.Variant.vt = kObjectType;
    value.Variant.byref = new CComObjectAg(std::move(object));
    value.Flags = kComObject | kComValue | kInteger;
    MoveValue(context, value, target);
}

void SetObjectValue(InterpreterContext& context, ValueFields& target, ComPtr<IDispatch> dispatch,
                    const CLSID& classId) {
    CComObjectAg object;
    object.Holder = std::make_shared<ComObjectHolder>(std::move(dispatch), classId);
    SetObjectValue(context, target, std::move(object));
}

CComObjectAg* ObjectFromVariant(InterpreterContext& context, ValueFields& value) {
    if (CComObjectAg* object = ObjectOf(value)) return object;
    ComPtr dispatch = value.Has(kComValue) ? DispatchOfVariant(value.Variant) : ComPtr<IDispatch>();
    if (!dispatch) return context.Fail(Error::NotAnObject);
    SetObjectValue(context, value, std::move(dispatch));
    return ObjectOf(value);
}

}  // namespace zor
