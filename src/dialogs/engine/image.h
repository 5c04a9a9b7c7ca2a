// A bitmap file as a dialog shows it, on displays with a palette too.
#pragma once

#include <windows.h>

#include <vfw.h>

#include "base/owners.h"
#include "base/text.h"

namespace zor {

class DialogImage {
public:
    /// Looks for the file in the current directory, in its own, and on the search path. Empty on failure.
    static DialogImage Load(std::string name);

    explicit operator bool() const { return static_cast<bool>(bitmap_); }
    /// As the script gave it.
    const std::string& Name() const { return name_; }

    /// Stretches the image over `target`; without one it has its own size, at the origin.
    bool Paint(HDC dc, const RECT* target, bool foregroundPalette = false);

    /// Answers a change of the system palette, and repaints the window if that alters the image's colours.
    bool RealizeFor(HWND window, bool background);

private:
    std::string name_;
    OwnedGdi<HBITMAP> bitmap_;
    OwnedGdi<HPALETTE> palette_;
    Owned<HDRAWDIB, DrawDibClose> drawDib_;
};

}  // namespace zor
