// The layouts of WinArrange.
#pragma once

#include <windows.h>

#include <vector>

namespace zor {

enum class Arrangement { Stack, Tiles, Rows, Columns };

constexpr int kMostArrangedWindows = 12;

struct ArrangementArea {
    SIZE Size;   // of the work area, whose origin is left out of account
    SIZE Frame;  // the thickness of a window's border
    LONG Caption;
};

/// A rectangle for each of 1 to kMostArrangedWindows windows, in Z order.
std::vector<RECT> ArrangedRects(Arrangement arrangement, int count, const ArrangementArea& area);

}  // namespace zor
