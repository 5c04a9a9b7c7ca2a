#include "com/object_source.h"

#include "base/system_limits.h"

namespace zor {
namespace {

constexpr DWORD kAnyServer = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

/// OLE is never uninitialised: objects can outlive an interpreter, and the only later moment, the unloading of
/// the DLL, is under the loader lock.
struct OleState : SubsystemState {
    bool Initialized = false;
};

struct FoundObject {
    ComPtr<IDispatch> Dispatch;
    CLSID ClassId{};

    HRESULT TakeDispatchOf(IUnknown* object) { return object->QueryInterface(IID_IDispatch, Dispatch.put_void()); }
};

HRESULT CreateUnknown(const CLSID& classId, ComPtr<IUnknown>& object) {
    return CoCreateInstance(classId, nullptr, kAnyServer, IID_IUnknown, object.put_void());
}

HRESULT CreateHere(FoundObject& found) {
    HRESULT result = CoCreateInstance(found.ClassId, nullptr, kAnyServer, IID_IDispatch, found.Dispatch.put_void());
    if (result != E_NOINTERFACE) return result;

    // Some class factories know fewer interfaces than their objects do.
    ComPtr<IUnknown> object;
    result = CreateUnknown(found.ClassId, object);
    return FAILED(result) ? result : found.TakeDispatchOf(object.get());
}

/// A ProgID is a registry key of its own, so a longer one names no class.
HRESULT FindClass(const wchar_t* progId, FoundObject& found) {
    if (std::wcslen(progId) > kMaxRegistryKeyName) return CO_E_CLASSSTRING;
    return CLSIDFromProgID(progId, &found.ClassId);
}

HRESULT CreateOnServer(std::wstring server, FoundObject& found) {
    if (server.size() > kMaxDnsName) return HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    const auto create = SystemFunction<decltype(CoCreateInstanceEx)>("OLE32.DLL", "CoCreateInstanceEx");
    if (!create) return E_NOTIMPL;
    COSERVERINFO where{0, server.data(), nullptr, 0};
    MULTI_QI query{&IID_IDispatch, nullptr, S_OK};
    const HRESULT result = create(found.ClassId, nullptr, kAnyServer, &where, 1, &query);
    if (FAILED(result)) return result;
    found.Dispatch = ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(query.pItf));
    return query.hr;
}

HRESULT Create(const wchar_t* progId, const wchar_t* server, FoundObject& found) {
    if (!progId) return E_INVALIDARG;
    if (const HRESULT result = FindClass(progId, found); FAILED(result)) return result;
    return server ? CreateOnServer(server, found) : CreateHere(found);
}

HRESULT BindToMoniker(const wchar_t* name, FoundObject& found) {
    if (std::wcslen(name) > kMaxLongText) return MK_E_SYNTAX;
    ComPtr<IBindCtx> binding;
    ComPtr<IMoniker> moniker;
    ULONG parsed = 0;
    HRESULT result = CreateBindCtx(0, binding.put());
    if (SUCCEEDED(result)) result = MkParseDisplayName(binding.get(), name, &parsed, moniker.put());
    return FAILED(result) ? result : BindMoniker(moniker.get(), 0, IID_IDispatch, found.Dispatch.put_void());
}

HRESULT AttachToRunning(FoundObject& found) {
    ComPtr<IUnknown> object;
    const HRESULT result = GetActiveObject(found.ClassId, nullptr, object.put());
    return FAILED(result) ? result : found.TakeDispatchOf(object.get());
}

HRESULT LoadIntoNew(const wchar_t* path, FoundObject& found) {
    if (std::wcslen(path) > kMaxLongText) return STG_E_PATHNOTFOUND;
    ComPtr<IUnknown> object;
    ComPtr<IPersistFile> file;
    HRESULT result = CreateUnknown(found.ClassId, object);
    if (SUCCEEDED(result)) result = object->QueryInterface(IID_IPersistFile, file.put_void());
    if (SUCCEEDED(result)) result = file->Load(path, STGM_READ);
    return FAILED(result) ? result : found.TakeDispatchOf(file.get());
}

HRESULT Get(const wchar_t* name, const wchar_t* progId, FoundObject& found) {
    if (!progId) return name ? BindToMoniker(name, found) : E_FAIL;
    if (const HRESULT result = FindClass(progId, found); FAILED(result)) return result;
    return !name ? AttachToRunning(found) : *name ? LoadIntoNew(name, found) : CreateHere(found);
}

Value MakeObject(InterpreterContext& context, decltype(Get) resolve, const wchar_t* first, const wchar_t* second) {
    Value object(context);
    if (!EnsureOleInitialized(context)) return object;

    FoundObject found;
    const HRESULT result = resolve(first, second, found);
    if (FAILED(result) || !found.Dispatch) {
        const MessageId error = HresultToErrorNumber(result, "CComObjectAg::MakeObject");
        return context.Fail(error == Error::OleUnrecognized ? Error::OleInitiateFailed : error);
    }
    SetObjectValue(context, object, std::move(found.Dispatch), found.ClassId);
    return object;
}

}  // namespace

bool EnsureOleInitialized(InterpreterContext& context) {
    bool& initialized = context.State<OleState>().Initialized;
    if (!initialized) initialized = SUCCEEDED(OleInitialize(nullptr));
    return initialized || context.Fail(Error::OleUnavailable);
}

bool IsMonikerName(std::wstring_view name) {
    constexpr std::wstring_view kNamespaces[] = {L"ADS:",      L"GC:",     L"IIS:",   L"LDAP:",    L"NDS:",
                                                 L"NWCOMPAT:", L"Sample:", L"WinNT:", L"winmgmts:"};
    return name.find(L"://") != npos ||
           std::ranges::any_of(kNamespaces, [&](std::wstring_view known) { return EqualNoCase(name, known); });
}

Value CreateObjectValue(InterpreterContext& context, const wchar_t* progId, const wchar_t* server) {
    return MakeObject(context, Create, progId, server);
}

Value GetObjectValue(InterpreterContext& context, const wchar_t* name, const wchar_t* progId) {
    return MakeObject(context, Get, name, progId);
}

}  // namespace zor
