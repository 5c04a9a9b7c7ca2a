#include "system/windows/arrangement.h"

#include "engine/builtin.h"
#include "interaction/foreground.h"
#include "system/windows/enumeration.h"
#include "system/windows/placement.h"
#include "system/windows/virtual_units.h"

namespace zor {
namespace {

/// Moves a left edge to the right until the client area inside it begins on a multiple of eight pixels.
LONG Aligned(LONG x, const ArrangementArea& area) {
    return (x | 7) + 1 - area.Frame.cx;
}

LONG ColumnEdge(int column, int columns, const ArrangementArea& area) {
    const LONG edge = area.Size.cx * column / columns;
    return column == 0 || column == columns ? edge : Aligned(edge, area);
}

RECT Cell(int column, int columns, int row, int rows, const ArrangementArea& area) {
    return {ColumnEdge(column, columns, area), area.Size.cy * row / rows, ColumnEdge(column + 1, columns, area),
            area.Size.cy * (row + 1) / rows};
}

std::vector<RECT> Stacked(int count, const ArrangementArea& area) {
    const auto [width, height] = area.Size;
    const int steps = std::max(count - 1, 1);
    const LONG dx = std::min((width - Aligned(width / 2, area)) / steps, area.Frame.cx + area.Caption);
    const LONG dy = std::min(height / 2 / steps, area.Frame.cy + area.Caption);

    std::vector<RECT> rectangles;
    for (int before = 0, behind = count - 1; behind >= 0; ++before, --behind)
        rectangles.push_back({Aligned(before * dx, area), behind * dy, width - behind * dx, height - before * dy});
    return rectangles;
}

/// Fills the columns one after the other; the last ones take the windows that are left over.
std::vector<RECT> InColumns(int count, int columns, const ArrangementArea& area) {
    std::vector<RECT> rectangles;
    for (int column = 0; column < columns; ++column) {
        const int rows = count / columns + (column >= columns - count % columns);
        for (int row = 0; row < rows; ++row) rectangles.push_back(Cell(column, columns, row, rows, area));
    }
    return rectangles;
}

Arrangement ArrangementNamed(Text<char> name) {
    switch (ToUpper(*name.c_str())) {
        case 'A':
        case '2': return Arrangement::Tiles;
        case 'R':
        case '3': return Arrangement::Rows;
        case 'C':
        case '4': return Arrangement::Columns;
        default: return Arrangement::Stack;
    }
}

ArrangementArea MeasureArea() {
    RECT work{};
    return {SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) ? SizeOf(work) : ScreenSize(),
            {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)},
            GetSystemMetrics(SM_CYCAPTION)};
}

bool IsArrangeableWindow(HWND window) {
    constexpr DWORD kWanted = WS_VISIBLE | WS_THICKFRAME;
    return (GetWindowLongA(window, GWL_STYLE) & (kWanted | WS_POPUP | WS_MINIMIZE)) == kWanted;
}

std::vector<HWND> ArrangeableWindows(InterpreterContext& context) {
    std::vector<HWND> windows;
    auto collect = [&](HWND window) {
        if (IsArrangeableWindow(window)) windows.push_back(window);
        return true;
    };
    VisitTopWindows(context, collect);
    return windows;
}

bool DoWinArrange(InterpreterContext& context, Text<char> style) {
    for (const HWND window : ArrangeableWindows(context)) {
        if (IsZoomed(window)) ShowWindow(window, SW_SHOWNORMAL);
    }
    // Restoring has changed the Z order.
    const std::vector<HWND> windows = ArrangeableWindows(context);
    if (windows.empty()) {
        MessageBeep(MB_OK);
        return true;
    }

    const int count = std::min<int>(windows.size(), kMostArrangedWindows);
    const std::vector<RECT> rectangles = ArrangedRects(ArrangementNamed(style), count, MeasureArea());
    for (int index = count - 1; index >= 0; --index) MoveWindowTo(windows[index], rectangles[index]);
    ForceForeground(context, windows.front());
    return true;
}

}  // namespace

std::vector<RECT> ArrangedRects(Arrangement arrangement, int count, const ArrangementArea& area) {
    constexpr int kMostRows = 4;
    if (arrangement == Arrangement::Stack) return Stacked(count, area);
    if (count == kMostRows && arrangement != Arrangement::Rows)
        return {Cell(0, 2, 0, 2, area), Cell(1, 2, 0, 2, area), Cell(0, 2, 1, 2, area), Cell(1, 2, 1, 2, area)};
    const bool sideBySide = arrangement == Arrangement::Columns && count < kMostRows;
    return InColumns(count, sideBySide ? count : (count + kMostRows - 1) / kMostRows, area);
}

BUILTIN(WinArrange, Bind<DoWinArrange>);

}  // namespace zor
