// The messages of a host window that are really its control's. Nothing is the answer when the system is to
// handle the message.
#pragma once

#include "com/hosting/com_host.h"
#include "com/hosting/window_class.h"

namespace zor {

/// Gives a control without a window the mouse messages that hit it and, while it has the focus, the keys.
std::optional<LRESULT> RouteToWindowlessControl(const CComHost& host, const WindowMessage& message);

/// Sends what a child window tells its parent back to that child, as an OCM_ message.
std::optional<LRESULT> ReflectNotification(const CComHost& host, const WindowMessage& message);

}  // namespace zor
