// What every control is offered: the ambient properties, the client and control sites, and the advise sink.
#include <windows.h>

#include <olectl.h>

#include <cmath>

#include "base/device_context.h"
#include "com/hosting/site_parts.h"
#include "com/hosting/standard_objects.h"

namespace zor {
namespace {

template <typename T>
Variant Scalar(VARTYPE type, T value) {
    return Variant(ViewOf(type, &value));
}

class AmbientDispatch : public ComHostTearOff<IDispatch> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD kinds, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        if (reserved != IID_NULL) return E_INVALIDARG;
        if (result) VariantInit(result);
        if (!(kinds & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;

        AmbientProperties& ambient = host_.Ambient;
        if (id == DISPID_AMBIENT_FONT && !ambient.FontObject) {
            if (const HRESULT made = MakeFontObject(ambient.Font, host_.Window, ambient.FontObject); FAILED(made))
                return made;
        }
        if (result) *result = Property(id).Release();
        return S_OK;
    }

private:
    Variant Property(DISPID id) const {
        constexpr DISPID kPrivateFlag = -8001;
        const AmbientProperties& ambient = host_.Ambient;
        switch (id) {
            case DISPID_AMBIENT_BACKCOLOR: return Scalar(VT_I4, ambient.BackColor);
            case DISPID_AMBIENT_FORECOLOR: return Scalar(VT_I4, ambient.ForeColor);
            case DISPID_AMBIENT_FONT: return Variant::FromDispatch(ComPtr<IDispatch>(ambient.FontObject.get()));
            case DISPID_AMBIENT_LOCALEID: return Scalar<LCID>(VT_UI4, LOCALE_USER_DEFAULT);
            case DISPID_AMBIENT_MESSAGEREFLECT:
            case DISPID_AMBIENT_USERMODE:
            case DISPID_AMBIENT_SUPPORTSMNEMONICS:
            case kPrivateFlag: return Scalar(VT_BOOL, VARIANT_TRUE);
            default: return Scalar(VT_BOOL, VARIANT_FALSE);  // also for what is no flag; controls rely on an answer
        }
    }
};

class ClientSite : public ComHostTearOff<IOleClientSite> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        return container ? QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container)) : E_POINTER;
    }
    STDMETHODIMP ShowObject() override {
        const WindowDc dc(host_.Window);
        if (!host_.Window || !dc.get()) return E_FAIL;
        host_.Draw(dc.get());
        return S_OK;
    }
    STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

class ControlSite : public ComHostTearOff<IOleControlSite> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** control) override {
        if (!control) return E_POINTER;
        *control = host_.OleObject.As<IDispatch>().release();
        return *control ? S_OK : E_NOINTERFACE;
    }

    /// The container measures in twips.
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
        constexpr int kTwipsPerInch = 1440;
        if (!(flags & (XFORMCOORDS_SIZE | XFORMCOORDS_POSITION))) return E_INVALIDARG;
        if (!(flags & (XFORMCOORDS_HIMETRICTOCONTAINER | XFORMCOORDS_CONTAINERTOHIMETRIC))) return E_INVALIDARG;
        if (!himetric || !container) return E_POINTER;

        const auto scale = [flags](int value, int to, int from) {
            const int scaled = MulDiv(value, to, from);
            return flags & XFORMCOORDS_SIZE ? std::abs(scaled) : scaled;
        };
        const auto toTwips = [&](LONG value) {
            return static_cast<float>(scale(value, kTwipsPerInch, kHimetricPerInch));
        };
        const auto toHimetric = [&](float value) {
            const double limited = std::fmax(std::fmin(double{value}, MAXLONG), -MAXLONG);
            return scale(static_cast<int>(limited), kHimetricPerInch, kTwipsPerInch);
        };
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            *container = {toTwips(himetric->x), toTwips(himetric->y)};
        } else {
            *himetric = {toHimetric(container->x), toHimetric(container->y)};
        }
        return S_OK;
    }

    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL focused) override {
        host_.HasFocus = focused;
        return S_OK;
    }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }
};

class AdviseSink : public ComHostTearOff<IAdviseSink> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override {}
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
};

}  // namespace

std::unique_ptr<SitePart> MakeAmbientDispatch(CComHost& host) {
    return std::make_unique<AmbientDispatch>(host);
}

std::unique_ptr<SitePart> MakeClientSite(CComHost& host) {
    return std::make_unique<ClientSite>(host);
}

std::unique_ptr<SitePart> MakeControlSite(CComHost& host) {
    return std::make_unique<ControlSite>(host);
}

std::unique_ptr<SitePart> MakeAdviseSink(CComHost& host) {
    return std::make_unique<AdviseSink>(host);
}

}  // namespace zor
