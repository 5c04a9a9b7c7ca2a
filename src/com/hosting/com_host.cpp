#include "com/hosting/com_host.h"

#include <mshtmhst.h>

#include "base/device_context.h"
#include "com/hosting/control_source.h"
#include "com/hosting/site_parts.h"

namespace zor {
namespace {

SIZE ScreenResolution() {
    const WindowDc screen;
    return {GetDeviceCaps(screen.get(), LOGPIXELSX), GetDeviceCaps(screen.get(), LOGPIXELSY)};
}

SIZE PixelsToHimetric(SIZE pixels) {
    const SIZE perInch = ScreenResolution();
    return {MulDiv(kHimetricPerInch, pixels.cx, perInch.cx), MulDiv(kHimetricPerInch, pixels.cy, perInch.cy)};
}

SIZE HimetricToPixels(SIZE extent) {
    const SIZE perInch = ScreenResolution();
    return {MulDiv(perInch.cx, extent.cx, kHimetricPerInch), MulDiv(perInch.cy, extent.cy, kHimetricPerInch)};
}

/// Some controls answer only for the newest form that they have.
ComPtr<IViewObject> BestViewOf(const ComPtr<IUnknown>& control) {
    if (const ComPtr view = control.As<IViewObjectEx>()) return ComPtr<IViewObject>(view.get());
    if (const ComPtr view = control.As<IViewObject2>()) return ComPtr<IViewObject>(view.get());
    return control.As<IViewObject>();
}

}  // namespace

CComHost::CComHost(InterpreterContext& context, HWND window)
    : Context(context),
      Window(window),
      DocumentFlags(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION),
      parts_{MakeAmbientDispatch(*this), MakeClientSite(*this), MakeControlSite(*this), MakeAdviseSink(*this),
             MakeInPlaceSite(*this),     MakeContainer(*this),  MakeDocumentHost(*this)} {}

CComHost::~CComHost() = default;

STDMETHODIMP CComHost::QueryInterface(REFIID id, void** object) {
    return object ? ComClass::QueryInterface(id, object) : E_NOINTERFACE;
}

void* CComHost::FindInterface(REFIID id) {
    for (const auto& part : parts_) {
        if (void* found = part->FindInterface(id)) return found;
    }
    return ComClass::FindInterface(id);
}

HRESULT CComHost::ActivateHostedControl(const std::wstring& name, const std::optional<std::wstring>& licenceKey) {
    if (Ambient.BackColor == 0) Ambient.BackColor = GetSysColor(COLOR_BTNFACE);
    HRESULT result = CreateControlInstance(name, licenceKey, Control);
    const ComPtr control = Control;
    if (SUCCEEDED(result)) result = EmbedControl();
    if (SUCCEEDED(result)) {
        if (const ComPtr sited = control.As<IObjectWithSite>()) sited->SetSite(this);
        result = LoadControlContent(name, *control.get());
    }
    if (FAILED(result)) {
        ReleaseHostedControl();
        Redraw();
    }
    return result;
}

HRESULT CComHost::EmbedControl() {
    OleObject = Control.As<IOleObject>();
    if (!OleObject) return S_OK;
    OleObject->GetMiscStatus(DVASPECT_CONTENT, &MiscStatus);
    if (const HRESULT result = InitializeControl(); FAILED(result)) {
        OleObject.reset();
        Control.reset();
        return result;
    }

    const ComPtr sink = Site<IAdviseSink>();
    View = BestViewOf(Control);
    OleObject->Advise(sink.get(), &adviseCookie_);
    if (View) View->SetAdvise(DVASPECT_CONTENT, 0, sink.get());
    OleObject->SetHostNames(L"VIROZU", nullptr);
    return MiscStatus & OLEMISC_INVISIBLEATRUNTIME ? S_OK : ShowControl();
}

/// Gives the control its site and its initial state, in the order that it asks for.
HRESULT CComHost::InitializeControl() {
    const ComPtr site = Site<IOleClientSite>();
    const bool siteFirst = MiscStatus & OLEMISC_SETCLIENTSITEFIRST;
    if (siteFirst) OleObject->SetClientSite(site.get());
    const ComPtr persistence = Control.As<IPersistStreamInit>();
    const HRESULT result = persistence ? persistence->InitNew() : S_OK;
    if (FAILED(result) && siteFirst) OleObject->SetClientSite(nullptr);
    if (SUCCEEDED(result) && !siteFirst) OleObject->SetClientSite(site.get());
    return result;
}

/// The control is offered the whole window, and has the last word on its size.
HRESULT CComHost::ShowControl() {
    Position = ClientArea();
    SIZE extent = PixelsToHimetric({Position.right, Position.bottom});
    OleObject->SetExtent(DVASPECT_CONTENT, &extent);
    OleObject->GetExtent(DVASPECT_CONTENT, &extent);
    const SIZE size = HimetricToPixels(extent);
    Position = {0, 0, size.cx, size.cy};
    const HRESULT result = DoVerb(OLEIVERB_INPLACEACTIVATE);
    Redraw();
    return result;
}

void CComHost::ReleaseHostedControl() {
    if (std::exchange(Closed, true)) return;
    if (View) View->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    ScriptObject.reset();
    Options.reset();
    if (OleObject) {
        OleObject->Unadvise(adviseCookie_);
        OleObject->Close(OLECLOSE_NOSAVE);
        OleObject->SetClientSite(nullptr);
    }
    if (const ComPtr sited = Control.As<IObjectWithSite>()) sited->SetSite(nullptr);

    View.reset();
    WindowlessObject.reset();
    InPlaceObject.reset();
    OleObject.reset();
    Control.reset();
    UiWindow.reset();
    Frame.reset();
    Ambient.FontObject.reset();
    InPlaceActive = UiActive = Windowless = HasCapture = false;
    Accelerators.reset();
}

// The control can raise an event in any of the calls below, and the handler can destroy the window. So each
// holds its own reference to what it calls.

void CComHost::ActivateAndFocusControl() {
    HasFocus = true;
    if (Closed) return;
    if (!UiActive) DoVerb(OLEIVERB_UIACTIVATE);
    if (Windowless) {
        // Only a change, because the window answers WM_SETFOCUS by coming here.
        if (GetFocus() != Window) SetFocus(Window);
    } else if (const HWND child = GetWindow(Window, GW_CHILD); child && !IsChild(Window, GetFocus())) {
        SetFocus(child);
    }
}

HRESULT CComHost::DoVerb(LONG verb) {
    const ComPtr object = OleObject;
    return object ? object->DoVerb(verb, nullptr, Site<IOleClientSite>().get(), 0, Window, &Position) : S_FALSE;
}

void CComHost::Resize(SIZE size) {
    Position.right = Position.left + size.cx;
    Position.bottom = Position.top + size.cy;
    SIZE extent = PixelsToHimetric(size);
    if (const ComPtr object = OleObject) object->SetExtent(DVASPECT_CONTENT, &extent);
    if (const ComPtr object = InPlaceObject) object->SetObjectRects(&Position, &Position);
    if (Windowless) InvalidateRect(Window, nullptr, TRUE);
}

void CComHost::Draw(HDC dc) const {
    constexpr LONG kWholeObject = -1;
    RECTL bounds{Position.left, Position.top, Position.right, Position.bottom};
    if (const ComPtr view = View)
        view->Draw(DVASPECT_CONTENT, kWholeObject, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
}

void CComHost::NotifyAmbientChange(DISPID property) const {
    if (const ComPtr control = Control.As<IOleControl>()) control->OnAmbientPropertyChange(property);
}

CComObjectAg* CComHost::MakeControlDispatchObject() {
    if (ScriptObject || Closed) return ScriptObject.get();
    ComPtr<IDispatch> dispatch;
    const HRESULT result = Control->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (FAILED(result) || !dispatch) return FailWithHresult(Context, result, "CComHost::MakeControlDispatchObject");
    auto object = std::make_unique<CComObjectAg>();
    object->Holder = std::make_shared<ComObjectHolder>(std::move(dispatch));
    ScriptObject = std::move(object);
    return ScriptObject.get();
}

RECT CComHost::ClientArea() const {
    RECT area{};
    GetClientRect(Window, &area);
    return area;
}

void CComHost::Redraw() const {
    constexpr UINT kAllAtOnce = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME;
    if (Window) RedrawWindow(Window, nullptr, nullptr, kAllAtOnce);
}

}  // namespace zor
