// The objects that scripts own. An object value points to an aggregate: the interface, and everything that
// the script has attached to it.
#pragma once

#include <unordered_map>

#include "com/com_errors.h"
#include "com/type_info.h"
#include "com/type_names.h"
#include "com/variant.h"
#include "engine/value.h"

namespace zor {

class CComSink;

/// An object's interface and what has been learnt about it, which is asked for only when it is needed.
class ComObjectHolder {
public:
    explicit ComObjectHolder(ComPtr<IDispatch> dispatch, const CLSID& classId = CLSID_NULL)
        : Dispatch(std::move(dispatch)), ClassId(classId) {}

    const ComPtr<IDispatch> Dispatch;
    const CLSID ClassId;  // null unless the object came from a ProgID

    /// Null when the object has no type information.
    ITypeInfo* TypeInfo();

    /// True when it lives in another apartment or process.
    bool IsProxy();

    /// The member that the object calls `id`. The description lasts as long as the holder.
    const ComMemberDesc& Describe(DISPID id, const std::wstring& name, bool put);

private:
    std::optional<ComPtr<ITypeInfo>> typeInfo_;
    std::optional<bool> isProxy_;
    std::unordered_map<DISPID, ComMemberDesc> calls_, puts_;
};

struct ConstantOrder {
    bool operator()(const std::string& a, const std::string& b) const { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
};
using ConstantTable = std::map<std::string, Variant, ConstantOrder>;

/// Every variable has an aggregate of its own, which the operands read from it share. A copy starts with
/// the same attachments, but what is attached later belongs to one of the two.
struct CComObjectAg {
    std::shared_ptr<ComObjectHolder> Holder;  // none in a constants object
    std::shared_ptr<const ConstantTable> Constants;
    std::shared_ptr<CComSink> Sink;
    ComPtr<IEnumVARIANT> Enumerator;  // of ObjectCollectionNext
    bool WasEnumerated = false;       // by that or by ForEach
    uint32_t Holders = 1;

    /// Null for a constants object.
    IDispatch* Dispatch() const { return Holder ? Holder->Dispatch.get() : nullptr; }
};

/// The aggregate of an object value; null for any other value.
inline CComObjectAg* ObjectOf(const ValueFields& value) {
    const bool isObject = value.Has(kComValue) && value.Has(kComObject) && value.Variant.vt == kObjectType;
    return isObject ? static_cast<CComObjectAg*>(value.Variant.byref) : nullptr;
}

/// The integer by which a script knows an interface; 0 only for null. It is never turned back into a pointer.
int32_t InterfaceNumber(const void* pointer);
int32_t ObjectNumber(const CComObjectAg& object);

/// Replaces `target` by an object value with a new aggregate like `object`.
void SetObjectValue(InterpreterContext& context, ValueFields& target, CComObjectAg object);

/// The same for an interface, which is not null.
void SetObjectValue(InterpreterContext& context, ValueFields& target, ComPtr<IDispatch> dispatch,
                    const CLSID& classId = CLSID_NULL);

/// The value's aggregate. A COM value that yields an IDispatch is first replaced by an object value; for any
/// other value the answer is null, with the error stored.
CComObjectAg* ObjectFromVariant(InterpreterContext& context, ValueFields& value);

}  // namespace zor
