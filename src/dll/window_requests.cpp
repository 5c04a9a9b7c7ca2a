// The requests of DLLServices that act on windows and their menus.
#include "dll/service_request.h"
#include "engine/settings_store.h"
#include "system/windows/activation.h"
#include "system/windows/placement.h"
#include "system/windows/remote_control.h"

namespace zor::service {

intptr_t FindMenuCommand(const ServiceRequest& request) {
    return FindMenuItemByPath(request.Text1(), reinterpret_cast<HMENU>(request.Number2));
}

/// It is filed under the settings file and section that the host named for itself.
intptr_t SaveWindowPosition(const ServiceRequest& request) {
    const HostBinding& host = request.Context.Host;
    const std::string position = DoWinPosition(reinterpret_cast<HWND>(request.Number1));
    WriteRegSetting(host.Section, request.Text1(), position, host.SettingsFile);
    return 1;
}

intptr_t PlaceWindow(const ServiceRequest& request) {
    std::string_view rest = request.Text1();
    const auto nextEdge = [&]() -> LONG {
        const auto edge = static_cast<int16_t>(TextToInt(rest));
        const size_t comma = rest.find(',');
        rest.remove_prefix(comma == npos ? rest.size() : comma + 1);
        return edge;
    };
    const RECT edges{nextEdge(), nextEdge(), nextEdge(), nextEdge()};

    const auto window = reinterpret_cast<HWND>(request.Number1);
    if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_SHOWNORMAL);
    DoWinPlace(request.Context, window, edges, true);
    return 1;
}

intptr_t ActivateByTitle(const ServiceRequest& request) {
    return DoWinActivate(request.Context, request.Text1());
}

}  // namespace zor::service
