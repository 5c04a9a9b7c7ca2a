// The interfaces through which a control talks to its container. Several have methods of the same name, so
// each is an object of its own, which shares the identity and the reference count of its CComHost.
#pragma once

#include "com/hosting/com_host.h"

namespace zor {

class SitePart {
public:
    virtual ~SitePart() = default;
    /// Null for an interface that is not this part's.
    virtual void* FindInterface(REFIID id) = 0;
};

/// `Bases` are the interfaces that `Interface` extends.
template <typename Interface, typename... Bases>
class ComHostTearOff : public Interface, public SitePart {
public:
    explicit ComHostTearOff(CComHost& host) : host_(host) {}

    STDMETHODIMP QueryInterface(REFIID id, void** object) override { return host_.QueryInterface(id, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return host_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return host_.Release(); }

    void* FindInterface(REFIID id) override {
        return ((id == __uuidof(Interface)) || ... || (id == __uuidof(Bases))) ? static_cast<Interface*>(this)
                                                                               : nullptr;
    }

protected:
    CComHost& host_;
};

std::unique_ptr<SitePart> MakeAmbientDispatch(CComHost& host);
std::unique_ptr<SitePart> MakeClientSite(CComHost& host);
std::unique_ptr<SitePart> MakeControlSite(CComHost& host);
std::unique_ptr<SitePart> MakeAdviseSink(CComHost& host);
std::unique_ptr<SitePart> MakeInPlaceSite(CComHost& host);
std::unique_ptr<SitePart> MakeContainer(CComHost& host);
std::unique_ptr<SitePart> MakeDocumentHost(CComHost& host);

/// A new object for a COM method, which must not throw. Empty when memory ran out.
template <typename Interface, typename Class, typename... Arguments>
ComPtr<Interface> TryMakeComObject(Arguments&&... arguments) {
    return ComPtr<Interface>::Adopt(new (std::nothrow) Class(std::forward<Arguments>(arguments)...));
}

/// Stores a method's answer through its out pointer.
template <typename T>
HRESULT Answer(T* out, std::type_identity_t<T> value, HRESULT result = S_OK) {
    if (!out) return E_POINTER;
    *out = value;
    return result;
}

}  // namespace zor
