// The container that a control sees: it holds that one control.
#include "com/hosting/site_parts.h"

namespace zor {
namespace {

HRESULT MakeEnumerator(const ComPtr<IUnknown>& control, IEnumUnknown** enumerator);

class ControlEnumerator : public ComClass<IEnumUnknown> {
public:
    explicit ControlEnumerator(ComPtr<IUnknown> control) : control_(std::move(control)) {}

    STDMETHODIMP Next(ULONG count, IUnknown** objects, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        if (count == 0) return E_INVALIDARG;
        if (!objects || (count > 1 && !fetched)) return E_POINTER;
        if (!control_) return E_FAIL;
        if (count > Remaining()) return S_FALSE;
        passed_ = true;
        objects[0] = ComPtr(control_).release();
        if (fetched) *fetched = 1;
        return S_OK;
    }
    STDMETHODIMP Skip(ULONG count) override {
        if (count == 0) return E_INVALIDARG;
        const bool enough = count <= Remaining();
        passed_ = true;
        return enough ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        passed_ = false;
        return S_OK;
    }
    /// The copy starts at the beginning.
    STDMETHODIMP Clone(IEnumUnknown** copy) override { return MakeEnumerator(control_, copy); }

private:
    ULONG Remaining() const { return control_ && !passed_; }

    const ComPtr<IUnknown> control_;
    bool passed_ = false;
};

HRESULT MakeEnumerator(const ComPtr<IUnknown>& control, IEnumUnknown** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = TryMakeComObject<IEnumUnknown, ControlEnumerator>(control).release();
    return *enumerator ? S_OK : E_OUTOFMEMORY;
}

class Container : public ComHostTearOff<IOleContainer> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** enumerator) override {
        return MakeEnumerator(host_.Control, enumerator);
    }
    STDMETHODIMP LockContainer(BOOL) override { return S_OK; }
};

}  // namespace

std::unique_ptr<SitePart> MakeContainer(CComHost& host) {
    return std::make_unique<Container>(host);
}

}  // namespace zor
