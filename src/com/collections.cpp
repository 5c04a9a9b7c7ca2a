// Walking collections and COM arrays, for ForEach and the ObjectCollection built-ins.
#include "com/event_sink.h"
#include "com/safe_array.h"
#include "engine/builtin.h"
#include "engine/variables.h"

namespace zor {

/// Where one ForEach loop stands.
struct CollectionWalk {
    std::shared_ptr<ComObjectHolder> Collection;
    ComPtr<IEnumVARIANT> Enumerator;
    int32_t Index = 0;  // in an array

    /// Some collections hand out the same enumerator every time.
    ~CollectionWalk() {
        if (Enumerator) Enumerator->Reset();
    }
};

namespace {

ComPtr<IEnumVARIANT> OpenComEnumerator(InterpreterContext& context, CComObjectAg& object) {
    DISPPARAMS none{};
    ServerVariant result;
    ComPtr<IEnumVARIANT> enumerator;
    if (object.Holder && SUCCEEDED(object.Dispatch()->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                                             DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result,
                                                             nullptr, nullptr))) {
        const VARIANT value = Referent(result);
        if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) enumerator = ComPtr(value.punkVal).As<IEnumVARIANT>();
    }
    if (!enumerator) return context.FailIfClear(Error::CannotEnumerate);
    object.WasEnumerated = true;
    return enumerator;
}

/// False at the end, and on an error.
bool NextItem(InterpreterContext& context, const ComPtr<IEnumVARIANT> enumerator, Value& element) {
    ServerVariant item;
    ULONG count = 1;  // not every enumerator sets it
    const HRESULT result = enumerator->Next(1, &item, &count);
    if (FAILED(result)) return context.FailIfClear(Error::CannotEnumerate);

    // One that reports success but delivers nothing would be asked for ever.
    const bool nothing = item.vt == VT_EMPTY && (result != S_OK || count == 0);
    return result != S_FALSE && !nothing && SetFromVariant(context, element, item);
}

/// The same for an array, of which only one of one dimension can be walked. At the end `index` is 0 again.
bool NextArrayItem(InterpreterContext& context, const ValueFields& array, int32_t& index, Value& element) {
    const auto shape = array.HasComArray() ? ShapeOf(context, array.Variant) : std::nullopt;
    if (!shape || shape->DimensionCount > 1) return context.Fail(Error::CannotEnumerate);

    const int32_t position = std::exchange(index, 0);
    if (position < 0 || position >= shape->Sizes[0]) return false;
    if (!ReadSafeArrayItem(context, *shape, {&position, 1}, element))
        return position == 0 && context.Fail(Error::CannotEnumerate);
    index = position + 1;
    return true;
}

bool RequireEnumerator(InterpreterContext& context, CComObjectAg& object) {
    if (!object.Enumerator) object.Enumerator = OpenComEnumerator(context, object);
    return static_cast<bool>(object.Enumerator);
}

/// A COM array keeps the position of ObjectCollectionNext in its record's integer, which it does not use.
int32_t& PositionIn(ValueFields& array) {
    if (array.Has(kInteger)) {
        array.Flags &= ~(kInteger | kBinaryHandle);
        array.Integer = 0;
    }
    return array.Integer;
}

Value DoObjectCollectionOpen(InterpreterContext& context, Value& collection) {
    Value opened(context), first(context);
    if (!opened.SetCopy(collection)) return opened;
    if (CComObjectAg* object = ObjectOf(opened)) {
        if (RequireEnumerator(context, *object)) object->Enumerator->Reset();
    } else {
        int32_t index = PositionIn(opened) = 0;
        NextArrayItem(context, opened, index, first);
    }
    return opened;
}

Value DoObjectCollectionNext(InterpreterContext& context, Value& collection) {
    Value element(context);
    if (CComObjectAg* object = ObjectOf(collection)) {
        if (RequireEnumerator(context, *object) && !NextItem(context, object->Enumerator, element))
            object->Enumerator->Reset();
        return element;
    }
    ValueFields* source = SourceOf(context, collection);
    NextArrayItem(context, collection, PositionIn(source && source->HasComArray() ? *source : collection), element);
    return element;
}

void DoObjectCollectionClose(InterpreterContext& context, Value& collection) {
    const CComObjectAg* object = ObjectOf(collection);
    ValueFields* source = SourceOf(context, collection);
    if (!object || !object->WasEnumerated || !source) return;
    Variant null;
    null.vt = VT_NULL;
    SetComValue(context, *source, std::move(null));
}

/// A call can have left the loop's variable with the plain interface of the same object.
bool IsWalking(const CollectionWalk& walk, const ValueFields& collection) {
    if (!walk.Collection || !collection.Has(kComValue)) return false;
    const CComObjectAg* object = ObjectOf(collection);
    return walk.Collection->Dispatch.get() ==
           (object ? object->Dispatch() : DispatchOfVariant(collection.Variant).get());
}

}  // namespace

bool ForEachComFetch(InterpreterContext& context, const Value& collection, std::shared_ptr<CollectionWalk>& walk,
                     Value& element) {
    CComObjectAg* object = ObjectOf(collection);
    if (!walk || (!IsWalking(*walk, collection) && (object || walk->Collection))) {
        walk = std::make_shared<CollectionWalk>();
        if (object) {
            walk->Enumerator = OpenComEnumerator(context, *object);
            if (!walk->Enumerator) return false;
            walk->Collection = object->Holder;
        }
    }
    if (!walk->Collection) return NextArrayItem(context, collection, walk->Index, element);
    NoteServerCall(context, *walk->Collection);
    return NextItem(context, walk->Enumerator, element);
}

BUILTIN(ObjectCollectionClose, Bind<DoObjectCollectionClose>);
BUILTIN(ObjectCollectionNext, Bind<DoObjectCollectionNext>);
BUILTIN(ObjectCollectionOpen, Bind<DoObjectCollectionOpen>);

}  // namespace zor
