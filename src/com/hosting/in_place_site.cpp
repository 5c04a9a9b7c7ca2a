// The site of a control that is active inside the host window, with a window of its own or without.
#include "base/device_context.h"
#include "com/hosting/frame.h"
#include "com/hosting/site_parts.h"
#include "com/hosting/window_class.h"

namespace zor {
namespace {

class InPlaceSite : public ComHostTearOff<IOleInPlaceSiteWindowless, IOleInPlaceSiteEx, IOleInPlaceSite, IOleWindow> {
public:
    using ComHostTearOff::ComHostTearOff;

    STDMETHODIMP GetWindow(HWND* window) override { return Answer(window, host_.Window); }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // Activation.

    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    STDMETHODIMP OnInPlaceActivate() override {
        Activate(false);
        return S_OK;
    }
    STDMETHODIMP OnInPlaceActivateEx(BOOL*, DWORD flags) override {
        Activate(flags & ACTIVATE_WINDOWLESS);
        if (const ComPtr object = host_.InPlaceObject) object->SetObjectRects(&host_.Position, &host_.Position);
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivate() override {
        host_.InPlaceActive = false;
        host_.WindowlessObject.reset();
        host_.InPlaceObject.reset();
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
    STDMETHODIMP OnUIActivate() override { return Note(host_.UiActive, true); }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return Note(host_.UiActive, false); }

    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                  OLEINPLACEFRAMEINFO* information) override {
        if (frame) *frame = nullptr;
        if (document) *document = nullptr;
        if (!frame || !document || !position || !clip || !information) return E_POINTER;
        if (!host_.Frame) host_.Frame = MakeInPlaceFrame(host_.Window);
        if (!host_.UiWindow) host_.UiWindow = MakeInPlaceUiWindow(host_.Window);
        if (!host_.Frame || !host_.UiWindow) return E_OUTOFMEMORY;

        *frame = ComPtr(host_.Frame).release();
        *document = ComPtr(host_.UiWindow).release();
        *position = *clip = host_.ClientArea();
        if (ACCEL none{}; !host_.Accelerators) host_.Accelerators.reset(CreateAcceleratorTableA(&none, 1));
        *information = {sizeof *information, FALSE, GetParent(host_.Window), host_.Accelerators.get(),
                        host_.Accelerators ? 1u : 0u};
        return S_OK;
    }

    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(const RECT*) override { return E_NOTIMPL; }

    // What a window would do for the control. To the system a null window means the whole screen, so none of
    // this may go on after the host window has gone.

    STDMETHODIMP GetCapture() override { return host_.HasCapture ? S_OK : S_FALSE; }
    STDMETHODIMP SetCapture(BOOL capture) override {
        capture ? void(::SetCapture(host_.Window)) : void(ReleaseCapture());
        return Note(host_.HasCapture, capture);
    }
    STDMETHODIMP GetFocus() override { return host_.HasFocus ? S_OK : S_FALSE; }
    STDMETHODIMP SetFocus(BOOL focus) override { return Note(host_.HasFocus, focus); }

    STDMETHODIMP GetDC(const RECT*, DWORD flags, HDC* dc) override {
        if (!dc) return E_POINTER;
        if (lent_ || !host_.Window) return E_FAIL;
        *dc = lent_.emplace(host_.Window).get();
        if (!*dc) {
            lent_.reset();
            return E_FAIL;
        }
        if (flags & OLEDC_NODRAW) return S_OK;

        const RECT area = host_.ClientArea();
        if ((flags & OLEDC_OFFSCREEN) && offscreen_.emplace(*dc, SIZE{area.right, area.bottom}).get())
            *dc = offscreen_->get();
        if (flags & OLEDC_PAINTBKGND) FillRect(*dc, &area, GetSysColorBrush(COLOR_WINDOW));
        return S_OK;
    }
    STDMETHODIMP ReleaseDC(HDC) override {
        if (offscreen_ && offscreen_->get()) offscreen_->CopyToTarget();
        offscreen_.reset();
        lent_.reset();
        return S_OK;
    }

    STDMETHODIMP InvalidateRect(const RECT* area, BOOL erase) override {
        if (host_.Window) ::InvalidateRect(host_.Window, area, erase);
        return S_OK;
    }
    STDMETHODIMP InvalidateRgn(HRGN region, BOOL erase) override {
        if (host_.Window) ::InvalidateRgn(host_.Window, region, erase);
        return S_OK;
    }
    STDMETHODIMP ScrollRect(INT, INT, const RECT*, const RECT*) override { return S_OK; }
    STDMETHODIMP AdjustRect(RECT*) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        return Answer(result, DefaultAnswer(host_.Window, {id, wParam, lParam}));
    }

private:
    static HRESULT Note(bool& state, bool value) {
        state = value;
        return S_OK;
    }

    void Activate(bool windowless) {
        const ComPtr object = host_.OleObject;
        if (!object) return;
        host_.InPlaceActive = true;
        OleLockRunning(object.get(), TRUE, FALSE);
        host_.WindowlessObject =
            windowless ? object.As<IOleInPlaceObjectWindowless>() : ComPtr<IOleInPlaceObjectWindowless>();
        host_.Windowless = static_cast<bool>(host_.WindowlessObject);
        host_.InPlaceObject =
            host_.Windowless ? ComPtr<IOleInPlaceObject>(host_.WindowlessObject.get()) : object.As<IOleInPlaceObject>();
    }

    // Between GetDC and ReleaseDC.
    std::optional<WindowDc> lent_;
    std::optional<OffscreenDc> offscreen_;
};

}  // namespace

std::unique_ptr<SitePart> MakeInPlaceSite(CComHost& host) {
    return std::make_unique<InPlaceSite>(host);
}

}  // namespace zor
