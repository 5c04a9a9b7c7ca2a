// What a hosted browser or HTML document is offered, and the options that its page sets through window.external.
#include <windows.h>

#include <mshtmhst.h>

#include "com/hosting/site_parts.h"

namespace zor {
namespace {

enum Option : DISPID { kScrollable, kContextMenu, kFlatScrollBars, kBorder, kInPlaceNavigation };

constexpr WORD kGetOrPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
constexpr InterfaceDataDispatch::Member kOptionMembers[] = {
    {L"scrollable", kScrollable, kGetOrPut, 0},
    {L"contextmenu", kContextMenu, kGetOrPut, 0},
    {L"flatscrollbars", kFlatScrollBars, kGetOrPut, 0},
    {L"threedborder", kBorder, kGetOrPut, 0},
    {L"inplacenavigation", kInPlaceNavigation, kGetOrPut, 0},
};

struct OptionFlag {
    DWORD Bit;
    bool Negated;  // the bit turns the option off
};

/// Every option but the context menu is one of the document's flags.
OptionFlag FlagOf(DISPID option) {
    switch (option) {
        case kScrollable: return {DOCHOSTUIFLAG_SCROLL_NO, true};
        case kFlatScrollBars: return {DOCHOSTUIFLAG_FLAT_SCROLLBAR, false};
        case kBorder: return {DOCHOSTUIFLAG_NO3DBORDER, true};
        default: return {DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION, false};
    }
}

class ComHostOptions : public InterfaceDataDispatch {
public:
    explicit ComHostOptions(CComHost& host) : InterfaceDataDispatch(kOptionMembers), host_(&host) {}

private:
    HRESULT Get(DISPID option, std::span<const VARIANT>, Variant& result) override {
        const auto [bit, negated] = FlagOf(option);
        const bool on =
            option == kContextMenu ? host_->AllowsContextMenu : ((host_->DocumentFlags & bit) != 0) != negated;
        result.vt = VT_BOOL;
        result.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Put(DISPID option, const VARIANT& value) override {
        VARIANT given = Referent(value);
        Variant truth;
        if (const HRESULT result = VariantChangeType(&truth, &given, 0, VT_BOOL); FAILED(result)) return result;
        if (option == kContextMenu) {
            host_->AllowsContextMenu = truth.boolVal == VARIANT_TRUE;
            return S_OK;
        }
        const auto [bit, negated] = FlagOf(option);
        const bool set = truth.boolVal != (negated ? VARIANT_TRUE : VARIANT_FALSE);
        host_->DocumentFlags = set ? host_->DocumentFlags | bit : host_->DocumentFlags & ~bit;
        host_->NotifyAmbientChange(DISPID_UNKNOWN);
        return S_OK;
    }

    const ComPtr<CComHost> host_;
};

class DocumentHost : public ComHostTearOff<IDocHostUIHandler> {
public:
    using ComHostTearOff::ComHostTearOff;

    /// S_OK claims that the host has shown a menu, so the document shows none.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
        return host_.AllowsContextMenu ? S_FALSE : S_OK;
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* information) override {
        if (!information) return E_POINTER;
        information->dwFlags = host_.DocumentFlags;
        information->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP GetExternal(IDispatch** external) override {
        if (!external) return E_POINTER;
        ComPtr options = host_.Options ? host_.Options : TryMakeComObject<IDispatch, ComHostOptions>(host_);
        // The two hold each other, and only closing parts them.
        if (!host_.Closed) host_.Options = options;
        *external = options.release();
        return *external ? S_OK : E_NOINTERFACE;
    }

    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(MSG*, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override { return Answer(key, nullptr, S_FALSE); }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
        return Answer(target, nullptr, E_NOTIMPL);
    }
    STDMETHODIMP TranslateUrl(DWORD, OLECHAR*, OLECHAR** url) override { return Answer(url, nullptr, S_FALSE); }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** data) override { return Answer(data, nullptr, S_FALSE); }
};

}  // namespace

std::unique_ptr<SitePart> MakeDocumentHost(CComHost& host) {
    return std::make_unique<DocumentHost>(host);
}

}  // namespace zor
