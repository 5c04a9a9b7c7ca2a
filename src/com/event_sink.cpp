#include "com/event_sink.h"

#include <ocidl.h>

#include "com/com_class.h"
#include "engine/builtin.h"
#include "engine/variables.h"

namespace zor {
namespace {

struct EventState : SubsystemState {
    /// Every connected sink holds this too.
    std::shared_ptr<int> Connection = std::make_shared<int>();

    bool AnyConnected() const { return Connection.use_count() > 1; }
};

}  // namespace

/// What an object calls to raise the events of its default source interface.
class CComSink : public ComClass<IDispatch> {
public:
    CComSink(InterpreterContext& context, ComPtr<IDispatch> source, ComPtr<ITypeInfo> events,
             const TypeAttributes& attributes)
        : context_(context),
          source_(std::move(source)),
          events_(std::move(events)),
          eventsId_(attributes->guid),
          lateBound_(attributes->typekind == TKIND_DISPATCH ||
                     (attributes->wTypeFlags & (TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FDUAL))) {}

    bool AddEvent(std::shared_ptr<CEventHandler> handler) {
        constexpr std::string_view kLabel = "CComSink::AddEvent";
        if (!Describe(handler->EventName, handler->Event, kLabel)) return false;
        const auto function = FindUdf(context_, handler->FunctionName);
        if (!function) return context_.Fail(Error::EventFunctionNotFound);
        const size_t taken = context_.Functions[*function]->Parameters.size(), given = handler->Event.Parameters.size();
        if (!handler->Dialog && (taken > given || taken + handler->Event.OptionalCount < given))
            return context_.Fail(Error::EventParameterCount);

        handlers_[handler->Event.Id] = handler;
        const HRESULT result = Connect();
        return SUCCEEDED(result) || FailWithHresult(context_, result, kLabel);
    }

    bool RemoveEvent(const std::wstring& name) {
        ComMemberDesc event;
        if (!handlers_.empty() && !Describe(name, event, "CComSink::RemoveEvent")) return false;
        const auto removed = handlers_.extract(event.Id);
        if (!removed) return context_.Fail(Error::EventNotFound);
        // Not from inside the handler, where the object may be walking its connections: the next event does it.
        if (handlers_.empty() && removed.mapped()->RunningCalls == 0) Disconnect();
        return true;
    }

    /// The script has let go of the object. The sink never touches the interpreter again, whoever keeps it.
    void Close() {
        handlers_.clear();
        Disconnect();
        source_.reset();
    }

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD kinds, DISPPARAMS* arguments, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        if (reserved != IID_NULL) return E_INVALIDARG;
        if (result) VariantInit(result);
        if (!(kinds & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;

        // The handler may remove itself, or drop the object's last variable.
        const ComPtr self(this);
        const ComPtr source = source_;
        if (handlers_.empty()) Disconnect();
        const auto found = handlers_.find(id);
        if (found == handlers_.end()) return DISP_E_MEMBERNOTFOUND;
        const std::shared_ptr handler = found->second;

        Variant answer;
        const DISPPARAMS given = arguments ? *arguments : DISPPARAMS{};
        if (!Guarded(context_, [&] { return FireEventHandler(context_, *handler, given, answer); }))
            return DISP_E_MEMBERNOTFOUND;
        if (result) *result = answer.Release();
        return S_OK;
    }

private:
    /// An object would call the methods of any other kind of interface directly, and the sink does not have them.
    void* FindInterface(REFIID id) override {
        return ComClass::FindInterface(id == eventsId_ && lateBound_ ? IID_IDispatch : id);
    }

    bool Describe(const std::wstring& name, ComMemberDesc& event, std::string_view label) {
        const HRESULT result = FindEventDispid(events_.get(), name, event);
        if (result == DISP_E_MEMBERNOTFOUND) return context_.Fail(Error::EventNotFound);
        return SUCCEEDED(result) || FailWithHresult(context_, result, label);
    }

    HRESULT Connect() {
        if (point_) return S_OK;
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        HRESULT result = source_->QueryInterface(IID_IConnectionPointContainer, container.put_void());
        if (SUCCEEDED(result)) result = container->FindConnectionPoint(eventsId_, point.put());
        if (SUCCEEDED(result)) result = point->Advise(this, &cookie_);
        if (FAILED(result)) return result;
        point_ = std::move(point);
        connection_ = context_.State<EventState>().Connection;
        return S_OK;
    }

    void Disconnect() {
        connection_.reset();
        if (const ComPtr point = std::move(point_)) point->Unadvise(cookie_);
    }

    InterpreterContext& context_;
    ComPtr<IDispatch> source_;
    const ComPtr<ITypeInfo> events_;
    const IID eventsId_;
    const bool lateBound_;  // the source interface is an IDispatch
    std::map<DISPID, std::shared_ptr<CEventHandler>> handlers_;

    // While it is connected.
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    std::shared_ptr<int> connection_;
};

namespace {

/// Null when the object has no events. The owners of the result are the aggregates; COM counts apart from them.
std::shared_ptr<CComSink> CreateObjectSink(InterpreterContext& context, ComObjectHolder& object) {
    const ComPtr events = FindSourceInterface(object.Dispatch.get(), object.TypeInfo(), object.ClassId);
    if (!events) return nullptr;
    const TypeAttributes attributes(events.get());
    if (!attributes) return nullptr;

    const auto close = [](CComSink* sink) { ComPtr<CComSink>::Adopt(sink)->Close(); };
    return {new CComSink(context, object.Dispatch, events, attributes), close};
}

bool DoObjectEventAdd(InterpreterContext& context, Value& object, Text<wchar_t> event, Text<char> function) {
    ValueFields* variable = SourceOf(context, object);
    if (!variable) return context.Fail(Error::EventNeedsVariable);

    // The handlers live in the aggregate, so a variable with a plain interface must get one.
    if (!ObjectFromVariant(context, *variable) || !object.SetCopy(*variable, ComCopy::Share)) return false;
    return AddEventHandler(context, *ObjectOf(object), event, function);
}

bool DoObjectEventRemove(InterpreterContext& context, Value& value, Text<wchar_t> event) {
    if (event.empty()) return context.Fail(Error::EventNotFound);
    const CComObjectAg* object = ObjectOf(value);
    if (!object || !object->Holder) return context.Fail(Error::NotAnObject);
    return RemoveEventHandler(*object, event);
}

}  // namespace

bool AddEventHandler(InterpreterContext& context, CComObjectAg& object, std::wstring_view event,
                     std::string_view function, std::optional<DialogEventTarget> dialog) {
    if (event.empty()) return context.Fail(Error::EventNotFound);
    if (function.empty()) return context.Fail(Error::EventFunctionNotFound);
    if (!object.Sink && object.Holder) object.Sink = CreateObjectSink(context, *object.Holder);
    const std::shared_ptr sink = object.Sink;
    if (!sink) return context.Fail(Error::NoEvents);

    CEventHandler handler{std::wstring(event), {}, LowerCased(function), std::move(dialog), 0};
    return sink->AddEvent(std::make_shared<CEventHandler>(std::move(handler)));
}

bool RemoveEventHandler(const CComObjectAg& object, std::wstring_view event) {
    const std::shared_ptr sink = object.Sink;
    return sink && sink->RemoveEvent(std::wstring(event));
}

void NoteServerCall(InterpreterContext& context, ComObjectHolder& object) {
    context.PumpDue |= context.State<EventState>().AnyConnected() || object.IsProxy();
}

BUILTIN(ObjectEventAdd, Bind<DoObjectEventAdd>);
BUILTIN(ObjectEventRemove, Bind<DoObjectEventRemove>);

}  // namespace zor
