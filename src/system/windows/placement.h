// Moving and measuring windows in virtual units.
#pragma once

#include "engine/context.h"

namespace zor {

/// As the right or bottom edge of a request: the window keeps its width or height.
constexpr LONG kNoResize = 1000000000;
/// As the bottom edge: the window ends where a window of the default size does.
constexpr LONG kAboveIcons = 1000000001;

struct PlacementLimits {
    SIZE Screen;
    SIZE SmallestWindow;
    LONG DefaultBottom;
    bool SeveralMonitors;
};

/// The pixels for a request in virtual units. On a single monitor a part of the window stays in reach.
RECT PlacedRect(const RECT& request, SIZE currentSize, const PlacementLimits& limits);

/// Brings a window to its normal state and moves it to `request`, in virtual units.
void DoWinPlace(InterpreterContext& context, HWND window, const RECT& request, bool activate);

/// Moves and sizes a window, in pixels, and leaves the Z order alone.
void MoveWindowTo(HWND window, const RECT& pixels, bool activate = false);

/// "left,top,right,bottom" in virtual units.
std::string DoWinPosition(HWND window);

/// The bottom edge of a window that the system places and sizes as it likes; 0 on failure.
int32_t MeasureDefaultWindowBottom(InterpreterContext& context);

}  // namespace zor
