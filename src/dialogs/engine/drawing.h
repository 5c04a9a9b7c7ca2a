// Owners for what painting borrows.
#pragma once

#include "base/device_context.h"

namespace zor {

/// Puts a device context's objects, colours and clipping back when the scope is left.
inline auto KeepDcState(HDC dc) {
    return ScopeExit([dc, level = SaveDC(dc)] { RestoreDC(dc, level); });
}

inline RECT Inflated(RECT area, int dx, int dy) {
    InflateRect(&area, dx, dy);
    return area;
}

/// The height of a line of text.
inline int TextHeight(HFONT font) {
    const WindowDc screen;
    const auto state = KeepDcState(screen.get());
    SelectObject(screen.get(), font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen.get(), &metrics);
    return metrics.tmHeight;
}

inline HFONT DefaultGuiFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace zor
