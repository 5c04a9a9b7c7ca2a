#include "com/hosting/message_routing.h"

#include <olectl.h>
#include <windowsx.h>

namespace zor {
namespace {

bool IsMouseMessage(UINT id) {
    return id == WM_SETCURSOR || (id >= WM_MOUSEMOVE && id <= WM_MBUTTONDBLCLK);
}

bool FollowsFocus(UINT id) {
    return id == WM_CANCELMODE || id == WM_HELP || (id >= WM_KEYDOWN && id <= WM_SYSKEYUP) || id == WM_SYSDEADCHAR ||
           id == WM_MBUTTONDBLCLK || (id >= WM_IME_SETCONTEXT && id <= WM_IME_CHAR) || id == WM_IME_KEYDOWN ||
           id == WM_IME_KEYUP;
}

bool IsHit(const CComHost& host, LPARAM point) {
    if (host.HasCapture) return true;
    DWORD hit = HITRESULT_OUTSIDE;
    if (const ComPtr view = host.View.As<IViewObjectEx>())
        view->QueryHitPoint(DVASPECT_CONTENT, &host.Position, {GET_X_LPARAM(point), GET_Y_LPARAM(point)}, 0, &hit);
    return hit == HITRESULT_HIT;
}

/// Nothing when the control is not active, or declines.
std::optional<LRESULT> Deliver(const CComHost& host, const WindowMessage& message) {
    const ComPtr object = host.WindowlessObject;
    LRESULT answer = 0;
    if (!host.InPlaceActive || !object) return std::nullopt;
    if (object->OnWindowMessage(message.Id, message.First, message.Second, &answer) == S_FALSE) return std::nullopt;
    return answer;
}

template <typename Record>
Record RecordOf(const WindowMessage& message) {
    return message.Second ? *reinterpret_cast<const Record*>(message.Second) : Record{};
}

/// The child that a notification is about; null for any other message.
HWND SenderOf(HWND parent, const WindowMessage& message) {
    const auto named = reinterpret_cast<HWND>(message.Second);
    switch (message.Id) {
        case WM_COMMAND:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL: return named;
        case WM_NOTIFY: return RecordOf<NMHDR>(message).hwndFrom;
        case WM_PARENTNOTIFY: {
            const UINT event = LOWORD(message.First);
            return event == WM_CREATE || event == WM_DESTROY ? named : GetDlgItem(parent, HIWORD(message.First));
        }
        case WM_DRAWITEM: {
            const auto item = RecordOf<DRAWITEMSTRUCT>(message);
            return item.CtlType != ODT_MENU || IsWindow(item.hwndItem) ? item.hwndItem : nullptr;
        }
        case WM_MEASUREITEM: {
            const auto item = RecordOf<MEASUREITEMSTRUCT>(message);
            return item.CtlType == ODT_MENU ? nullptr : GetDlgItem(parent, item.CtlID);
        }
        case WM_DELETEITEM: return GetDlgItem(parent, RecordOf<DELETEITEMSTRUCT>(message).CtlID);
        case WM_COMPAREITEM: return GetDlgItem(parent, RecordOf<COMPAREITEMSTRUCT>(message).CtlID);
        default: return message.Id >= WM_CTLCOLORMSGBOX && message.Id <= WM_CTLCOLORSTATIC ? named : nullptr;
    }
}

}  // namespace

std::optional<LRESULT> RouteToWindowlessControl(const CComHost& host, const WindowMessage& message) {
    if (!host.Windowless) return std::nullopt;
    if (IsMouseMessage(message.Id) && IsHit(host, message.Second)) {
        Deliver(host, message);
        return std::nullopt;
    }
    return host.HasFocus && FollowsFocus(message.Id) ? Deliver(host, message) : std::nullopt;
}

std::optional<LRESULT> ReflectNotification(const CComHost& host, const WindowMessage& message) {
    const HWND child = SenderOf(host.Window, message);
    if (!child) return std::nullopt;
    const WindowMessage reflected{OCM__BASE + message.Id, message.First, message.Second};
    return host.Windowless ? Deliver(host, reflected) : SendTo(child, reflected);
}

}  // namespace zor
