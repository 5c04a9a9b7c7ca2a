// Scripts measure in virtual units: the primary screen, or a client area, is 1000 wide and 1000 high.
#pragma once

#include "base/number_text.h"

namespace zor {

constexpr int32_t kVirtualExtent = 1000;

inline SIZE ScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

/// Scripts may ask for any coordinates, so a sum or difference that is too large stops at the limit.
inline LONG Saturated(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

inline POINT operator+(POINT a, POINT b) {
    return {Saturated(int64_t{a.x} + b.x), Saturated(int64_t{a.y} + b.y)};
}

inline POINT operator-(POINT a, POINT b) {
    return {Saturated(int64_t{a.x} - b.x), Saturated(int64_t{a.y} - b.y)};
}

inline POINT TopLeft(const RECT& rectangle) {
    return {rectangle.left, rectangle.top};
}

inline POINT BottomRight(const RECT& rectangle) {
    return {rectangle.right, rectangle.bottom};
}

inline RECT RectBetween(POINT topLeft, POINT bottomRight) {
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

inline RECT RectAt(POINT topLeft, SIZE size) {
    return RectBetween(topLeft, topLeft + POINT{size.cx, size.cy});
}

inline SIZE SizeOf(const RECT& rectangle) {
    const POINT extent = BottomRight(rectangle) - TopLeft(rectangle);
    return {extent.x, extent.y};
}

inline SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SizeOf(client);
}

/// Some functions cut a fraction off and others round it; scripts see the difference.
enum class Rounding { TowardZero, Nearest };

/// value * numerator / denominator, without overflow on the way.
inline LONG Scale(LONG value, LONG numerator, LONG denominator, Rounding rounding) {
    if (rounding == Rounding::Nearest) return MulDiv(value, numerator, denominator);
    return denominator == 0 ? 0 : Saturated(int64_t{value} * numerator / denominator);
}

inline POINT ToPixels(POINT units, SIZE area, Rounding rounding) {
    return {Scale(units.x, area.cx, kVirtualExtent, rounding), Scale(units.y, area.cy, kVirtualExtent, rounding)};
}

inline POINT ToVirtual(POINT pixels, SIZE area, Rounding rounding) {
    return {Scale(pixels.x, kVirtualExtent, area.cx, rounding), Scale(pixels.y, kVirtualExtent, area.cy, rounding)};
}

inline RECT ToPixels(const RECT& units, SIZE area, Rounding rounding) {
    return RectBetween(ToPixels(TopLeft(units), area, rounding), ToPixels(BottomRight(units), area, rounding));
}

inline RECT ToVirtual(const RECT& pixels, SIZE area, Rounding rounding) {
    return RectBetween(ToVirtual(TopLeft(pixels), area, rounding), ToVirtual(BottomRight(pixels), area, rounding));
}

inline std::string NumberPairText(POINT point, char separator = ' ') {
    return IntToText(point.x) + separator + IntToText(point.y);
}

}  // namespace zor
