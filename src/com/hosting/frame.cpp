#include "com/hosting/frame.h"

#include "com/hosting/site_parts.h"
#include "com/hosting/window_class.h"

namespace zor {
namespace {

constexpr char kClassName[] = "HappyActiveXcontrol";

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    switch (id) {
        case WM_CREATE:
            if (const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam))
                SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
            break;
        case WM_ACTIVATE: {
            if (LOWORD(wParam) == WA_INACTIVE) return MA_NOACTIVATE;
            const auto hostWindow = reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA));
            if (IsWindow(hostWindow)) SetFocus(hostWindow);
            return 0;
        }
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
    return DefaultAnswer(window, {id, wParam, lParam});
}

HWND CreateHiddenWindow(const char* title, HWND hostWindow) {
    static const WindowClass hiddenClass(kClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, HiddenWindowProc,
                                         IntToHandle<HBRUSH>(COLOR_WINDOW + 1));
    // The class, not the function that creates it, decides whether a window is wide.
    hiddenClass.Register(IsWindowUnicode(hostWindow));
    return CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, DllInstance(), hostWindow);
}

/// `Interface` is IOleInPlaceUIWindow or extends it.
template <typename Interface>
class UiWindow : public ComClass<Interface> {
public:
    UiWindow(const char* title, HWND hostWindow) : title_(title), hostWindow_(hostWindow) {}

    STDMETHODIMP GetWindow(HWND* window) override {
        if (window && !window_) window_.reset(CreateHiddenWindow(title_, hostWindow_));
        return Answer(window, window_.get(), window_ ? S_OK : E_FAIL);
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(const BORDERWIDTHS*) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(const BORDERWIDTHS*) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
        activeObject_ = ComPtr(object);
        return S_OK;
    }

private:
    void* FindInterface(REFIID id) override {
        const bool isBase = id == IID_IOleWindow || id == IID_IOleInPlaceUIWindow;
        return ComClass<Interface>::FindInterface(isBase ? __uuidof(Interface) : id);
    }

    const char* const title_;
    const HWND hostWindow_;
    OwnedWindow window_;
    ComPtr<IOleInPlaceActiveObject> activeObject_;
};

class Frame : public UiWindow<IOleInPlaceFrame> {
public:
    using UiWindow::UiWindow;

    STDMETHODIMP InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }
};

}  // namespace

ComPtr<IOleInPlaceFrame> MakeInPlaceFrame(HWND hostWindow) {
    return TryMakeComObject<IOleInPlaceFrame, Frame>("ZOR Frame Window", hostWindow);
}

ComPtr<IOleInPlaceUIWindow> MakeInPlaceUiWindow(HWND hostWindow) {
    return TryMakeComObject<IOleInPlaceUIWindow, UiWindow<IOleInPlaceUIWindow>>("ZOR UI Window", hostWindow);
}

}  // namespace zor
