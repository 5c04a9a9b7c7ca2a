// Owners for device contexts.
#pragma once

#include "base/owners.h"

namespace zor {

/// The device context of a window, or of the screen.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    ~WindowDc() { ReleaseDC(window_, dc_); }

    HDC get() const { return dc_; }

private:
    const HWND window_;
    const HDC dc_;
};

/// A bitmap to draw in, which stands in for the top left corner of another device context.
class OffscreenDc {
public:
    OffscreenDc(HDC target, SIZE size)
        : target_(target),
          size_(size),
          bitmap_(CreateCompatibleBitmap(target, size.cx, size.cy)),
          dc_(CreateCompatibleDC(target)) {
        if (!bitmap_ || !SelectObject(dc_.get(), bitmap_.get())) dc_.reset();
    }

    /// Null when there was no room for the bitmap.
    HDC get() const { return dc_.get(); }
    void CopyToTarget() const { BitBlt(target_, 0, 0, size_.cx, size_.cy, dc_.get(), 0, 0, SRCCOPY); }

private:
    const HDC target_;
    const SIZE size_;
    OwnedGdi<HBITMAP> bitmap_;  // can be deleted only after the context that holds it
    Owned<HDC, DeleteDC> dc_;
};

}  // namespace zor
