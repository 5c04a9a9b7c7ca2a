#include "com/hosting/host_window.h"

#include <olectl.h>
#include <windowsx.h>

#include "base/device_context.h"
#include "com/event_sink.h"
#include "com/hosting/com_host.h"
#include "com/hosting/message_routing.h"
#include "com/object_source.h"

namespace zor {
namespace {

UINT GetControlMessage() {
    static const UINT message = RegisterWindowMessageA("WM_HOSTGETCONTROL");
    return message;
}

UINT FreezeEventsMessage() {
    static const UINT message = RegisterWindowMessageA("WM_HOSTFREZEEVENTS");
    return message;
}

ComPtr<CComHost> AttachedHost(HWND window) {
    return ComPtr(reinterpret_cast<CComHost*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
}

/// Empty unless `window` is a host window of this thread.
ComPtr<CComHost> HostOfWindow(HWND window) {
    char name[sizeof kComHostClass + 1] = "";
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) GetClassNameA(window, name, sizeof name);
    return std::string_view(name) == kComHostClass ? AttachedHost(window) : ComPtr<CComHost>();
}

void AddStyle(HWND window, int which, LONG bits) {
    SetWindowLongA(window, which, GetWindowLongA(window, which) | bits);
}

// Creation.

template <typename Char>
std::wstring TakeWindowText(HWND window, UINT codePage) {
    String<Char> text(ForChar<Char>(GetWindowTextLengthA, GetWindowTextLengthW)(window) + 1, Char{});
    text.resize(ForChar<Char>(GetWindowTextA, GetWindowTextW)(window, text.data(), static_cast<int>(text.size())));
    SetWindowTextA(window, "");
    return Convert<wchar_t, Char>(text, codePage);
}

/// The dialog's keys must reach the control's own window, not its host.
void PassTabStopToChild(const CComHost& host) {
    constexpr DWORD kTakesNoFocus =
        OLEMISC_SIMPLEFRAME | OLEMISC_NOUIACTIVATE | OLEMISC_ACTSLIKELABEL | OLEMISC_INVISIBLEATRUNTIME;
    const HWND child = GetWindow(host.Window, GW_CHILD);
    if (!child) return;
    AddStyle(host.Window, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    const LONG style = GetWindowLongA(host.Window, GWL_STYLE), stops = style & (WS_GROUP | WS_TABSTOP);
    SetWindowLongA(host.Window, GWL_STYLE, style & ~stops);
    if (!(host.MiscStatus & kTakesNoFocus)) AddStyle(child, GWL_STYLE, stops);
}

bool DoComHostCreate(HWND window, const ComHostCreateParams& parameters) {
    InterpreterContext& context = *parameters.Context;
    const UINT codePage = context.Settings.ContextCodePage;
    const std::wstring name =
        (IsWindowUnicode(window) ? TakeWindowText<wchar_t> : TakeWindowText<char>)(window, codePage);
    std::optional<std::wstring> licenceKey;
    if (parameters.LicenceKey) licenceKey = ToWide(parameters.LicenceKey, codePage);
    if (!EnsureOleInitialized(context)) return false;

    ComPtr host = MakeComObject<CComHost>(context, window);
    host->Ambient.Font = parameters.Font;
    if (parameters.BackColor != CLR_INVALID) host->Ambient.BackColor = parameters.BackColor;
    if (const HRESULT result = host->ActivateHostedControl(name, licenceKey); FAILED(result)) {
        host->Window = nullptr;
        return FailWithHresult(context, result, "ComHostWindowProc");
    }
    PassTabStopToChild(*host.get());
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.release()));
    return true;
}

bool OnCreate(HWND window, const CREATESTRUCTA* creation) {
    const auto* parameters = creation ? static_cast<const ComHostCreateParams*>(creation->lpCreateParams) : nullptr;
    if (!parameters || parameters->Size != sizeof *parameters || !parameters->Context) return false;
    return Guarded(*parameters->Context, [&] { return DoComHostCreate(window, *parameters); });
}

// Painting.

/// For a control that has no window to paint in.
void Paint(const CComHost& host) {
    const HWND window = host.Window;
    PAINTSTRUCT paint;
    if (!BeginPaint(window, &paint)) return;
    const ScopeExit end([&] { EndPaint(window, &paint); });

    const RECT area = host.ClientArea();
    const OffscreenDc buffer(paint.hdc, {area.right, area.bottom});
    const HDC dc = buffer.get() ? buffer.get() : paint.hdc;
    FillRect(dc, &area, OwnedGdi<HBRUSH>(CreateSolidBrush(host.Ambient.BackColor)).get());
    host.Draw(dc);
    if (buffer.get()) buffer.CopyToTarget();
}

/// Where the control has hidden its window, the dialog shows through.
void EraseBehindHiddenControl(HWND window) {
    const HWND child = GetWindow(window, GW_CHILD), parent = GetParent(window);
    if (!child || IsWindowVisible(child) || !parent) return;
    RECT area{};
    GetWindowRect(window, &area);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
}

// Other messages.

void OnMouseActivate(CComHost& host) {
    if (!(host.MiscStatus & OLEMISC_NOUIACTIVATE)) return host.ActivateAndFocusControl();
    if (!host.InPlaceActive) host.DoVerb(OLEIVERB_INPLACEACTIVATE);
}

void OnChildCreated(HWND window, HWND child) {
    if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) AddStyle(window, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
}

bool OfferInput(const CComHost& host, MSG* input) {
    const ComPtr object = host.Control.As<IOleInPlaceActiveObject>();
    return input && object && object->TranslateAccelerator(input) == S_OK;
}

/// The answer carries a reference for the sender.
LRESULT OnGetControl(CComHost& host) {
    const CComObjectAg* object = host.MakeControlDispatchObject();
    return object ? reinterpret_cast<LRESULT>(ComPtr(object->Dispatch()).release()) : 0;
}

/// Nothing leaves the message to the system.
std::optional<LRESULT> HandleMessage(CComHost& host, const WindowMessage& message) {
    if (message.Id == GetControlMessage()) return OnGetControl(host);
    if (message.Id == FreezeEventsMessage()) {
        if (const ComPtr control = host.Control.As<IOleControl>()) control->FreezeEvents(message.First != 0);
        return TRUE;
    }
    switch (message.Id) {
        case WM_DESTROY: host.ReleaseHostedControl(); break;
        case WM_NCDESTROY:
            SetWindowLongPtrA(std::exchange(host.Window, nullptr), GWLP_USERDATA, 0);
            host.ReleaseHostedControl();
            host.Release();
            break;
        case WM_SIZE: host.Resize({GET_X_LPARAM(message.Second), GET_Y_LPARAM(message.Second)}); break;
        case WM_SETFOCUS: host.ActivateAndFocusControl(); return 0;
        case WM_KILLFOCUS: host.HasFocus = false; break;
        case WM_MOUSEACTIVATE: OnMouseActivate(host); break;
        case WM_PAINT:
            if (host.View && !host.Windowless) break;
            Paint(host);
            return TRUE;
        case WM_ERASEBKGND:
            if (!host.View) break;
            EraseBehindHiddenControl(host.Window);
            return TRUE;
        case WM_PARENTNOTIFY:
            if (LOWORD(message.First) == WM_CREATE) OnChildCreated(host.Window, reinterpret_cast<HWND>(message.Second));
            break;
        case kOfferInputMessage: return OfferInput(host, reinterpret_cast<MSG*>(message.Second));
        default:
            if (const auto answer = RouteToWindowlessControl(host, message)) return answer;
    }
    return ReflectNotification(host, message);
}

LRESULT CALLBACK ComHostWindowProc(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    const WindowMessage message{id, wParam, lParam};
    const ComPtr host = AttachedHost(window);
    if (!host && id == WM_CREATE) return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    const auto answer =
        host ? Guarded(host->Context, [&] { return HandleMessage(*host.get(), message); }) : std::nullopt;
    return answer ? *answer : DefaultAnswer(window, message);
}

}  // namespace

void RegisterComHostClass(bool wide) {
    static const WindowClass hostClass(kComHostClass, CS_GLOBALCLASS | CS_DBLCLKS, ComHostWindowProc,
                                       GetStockBrush(NULL_BRUSH));
    hostClass.Register(wide);
}

ComPtr<IDispatch> SendHostGetControl(HWND window) {
    if (!HostOfWindow(window)) return {};
    return ComPtr<IDispatch>::Adopt(reinterpret_cast<IDispatch*>(SendTo(window, {GetControlMessage()})));
}

void SendHostFreezeEvents(HWND window, bool freeze) {
    if (IsWindow(window)) SendTo(window, {FreezeEventsMessage(), freeze});
}

bool HostAddEventHandler(HWND window, std::wstring_view event, std::string_view procedure, DialogEventTarget target) {
    const ComPtr host = HostOfWindow(window);
    if (!host) return false;
    CComObjectAg* object = host->MakeControlDispatchObject();
    if (!object) return host->Context.Fail(Error::NoEvents);
    return AddEventHandler(host->Context, *object, event, procedure, std::move(target));
}

bool HostRemoveEventHandler(HWND window, std::wstring_view event) {
    const ComPtr host = HostOfWindow(window);
    if (!host) return false;
    if (!event.empty() && host->ScriptObject && RemoveEventHandler(*host->ScriptObject, event)) return true;
    return host->Context.FailIfClear(Error::EventNotFound);
}

bool SetComControlColors(HWND window, COLORREF color, AmbientColor which) {
    const ComPtr host = HostOfWindow(window);
    if (!host) return false;
    const bool back = which == AmbientColor::Back;
    (back ? host->Ambient.BackColor : host->Ambient.ForeColor) = color;
    host->NotifyAmbientChange(back ? DISPID_AMBIENT_BACKCOLOR : DISPID_AMBIENT_FORECOLOR);
    return true;
}

}  // namespace zor
