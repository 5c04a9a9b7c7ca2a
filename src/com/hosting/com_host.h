// The container of one ActiveX control: what it knows of the control, and what it offers to it.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <array>
#include <memory>

#include "com/com_class.h"
#include "com/com_object.h"

namespace zor {

class SitePart;

constexpr int kHimetricPerInch = 2540;

/// The properties of the surroundings that a control may adopt.
struct AmbientProperties {
    COLORREF BackColor = 0;
    COLORREF ForeColor = GetSysColor(COLOR_WINDOWTEXT);
    HFONT Font = nullptr;  // null for the system's
    ComPtr<IFontDisp> FontObject;
};

/// The window holds the first reference, and the control holds more through the site's interfaces. Those can
/// outlive the window and the interpreter, so they never use the latter.
class CComHost : public ComClass<IUnknown> {
public:
    CComHost(InterpreterContext& context, HWND window);
    ~CComHost() override;

    STDMETHODIMP QueryInterface(REFIID id, void** object) override;

    /// Creates what `name` stands for and shows it in the window. After a failure nothing is left of it.
    HRESULT ActivateHostedControl(const std::wstring& name, const std::optional<std::wstring>& licenceKey);

    /// Closes the control and lets go of everything that could keep it alive.
    void ReleaseHostedControl();

    void ActivateAndFocusControl();
    HRESULT DoVerb(LONG verb);
    void Resize(SIZE size);
    /// Has the control draw itself at its position.
    void Draw(HDC dc) const;
    void NotifyAmbientChange(DISPID property) const;

    /// The aggregate that holds the control's event handlers. Null, with the error stored, without an IDispatch.
    CComObjectAg* MakeControlDispatchObject();

    RECT ClientArea() const;

    /// One of the site's own interfaces.
    template <typename Interface>
    ComPtr<Interface> Site() {
        return ComPtr<IUnknown>(this).As<Interface>();
    }

    InterpreterContext& Context;
    HWND Window;      // null once it is destroyed
    RECT Position{};  // of the control, in the window's client area
    AmbientProperties Ambient;

    // For a hosted document.
    DWORD DocumentFlags;
    bool AllowsContextMenu = true;

    // The control. It may lack any interface but the first.
    ComPtr<IUnknown> Control;
    ComPtr<IOleObject> OleObject;
    ComPtr<IViewObject> View;
    ComPtr<IOleInPlaceObject> InPlaceObject;
    ComPtr<IOleInPlaceObjectWindowless> WindowlessObject;
    DWORD MiscStatus = 0;
    bool InPlaceActive = false, UiActive = false, Windowless = false;
    bool HasCapture = false, HasFocus = false;
    bool Closed = false;  // from the start of ReleaseHostedControl on

    // Made when they are first asked for.
    std::unique_ptr<CComObjectAg> ScriptObject;
    ComPtr<IDispatch> Options;
    ComPtr<IOleInPlaceFrame> Frame;
    ComPtr<IOleInPlaceUIWindow> UiWindow;
    Owned<HACCEL, DestroyAcceleratorTable> Accelerators;

private:
    void* FindInterface(REFIID id) override;
    HRESULT EmbedControl();
    HRESULT InitializeControl();
    HRESULT ShowControl();
    void Redraw() const;

    std::array<std::unique_ptr<SitePart>, 7> parts_;
    DWORD adviseCookie_ = 0;
};

}  // namespace zor
