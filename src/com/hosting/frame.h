// The frame and the document window that an active control expects. A dialog has no room for a control's
// menus or tool bars, so both are hidden windows that pass the focus on to the host window.
#pragma once

#include <windows.h>

#include <oleidl.h>

#include "base/com_ptr.h"

namespace zor {

// Empty when memory ran out.
ComPtr<IOleInPlaceFrame> MakeInPlaceFrame(HWND hostWindow);
ComPtr<IOleInPlaceUIWindow> MakeInPlaceUiWindow(HWND hostWindow);

}  // namespace zor
