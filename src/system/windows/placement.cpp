#include "system/windows/placement.h"

#include "engine/builtin.h"
#include "engine/pump.h"
#include "system/media/mci.h"
#include "system/windows/commands.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"
#include "system/windows/virtual_units.h"

namespace zor {
namespace {

/// The size that a request means, where `placed` is what its numbers alone would give.
SIZE RequestedSize(const RECT& request, LONG top, SIZE placed, SIZE current, LONG defaultBottom) {
    if (request.right == kNoResize) placed.cx = current.cx;
    if (request.bottom == kNoResize) placed.cy = current.cy;
    if (request.bottom == kAboveIcons) placed.cy = Saturated(int64_t{defaultBottom} - top);
    return placed;
}

RECT PlacedOnOneMonitor(const RECT& request, SIZE current, const PlacementLimits& limits) {
    const SIZE screen = limits.Screen, least = limits.SmallestWindow;
    const auto inReach = [](LONG units) { return std::clamp<LONG>(units, -kVirtualExtent, 2 * kVirtualExtent); };
    const auto length = [](LONG from, LONG to, LONG shortest, LONG longest) {
        return std::min(std::max(std::max(to, shortest) - from, shortest), longest);
    };

    const RECT pixels =
        ToPixels(RECT{inReach(request.left), inReach(request.top), inReach(request.right), inReach(request.bottom)},
                 screen, Rounding::TowardZero);
    const LONG left = std::min(pixels.left, screen.cx - least.cx);
    const LONG top = std::min(pixels.top, screen.cy - least.cy);
    const SIZE placed{length(left, pixels.right, least.cx, screen.cx), length(top, pixels.bottom, least.cy, screen.cy)};
    const SIZE size = RequestedSize(request, top, placed, current, limits.DefaultBottom);
    return RectAt({std::max(left, least.cx - size.cx), std::max(top, least.cy - size.cy)}, size);
}

void PumpRepeatedly(InterpreterContext& context, int times) {
    while (times-- > 0) PumpMessages(context);
}

std::string RectText(const RECT& edges, char separator) {
    return NumberPairText(TopLeft(edges), separator) + separator + NumberPairText(BottomRight(edges), separator);
}

template <typename Char>
bool DoWinPlaceNamed(InterpreterContext& context, LONG left, LONG top, LONG right, LONG bottom, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::WinPlaceNotFound);
    DoWinPlace(context, window, {left, top, right, bottom}, false);
    return true;
}

template <typename Char>
std::string DoWinPositionNamed(InterpreterContext& context, Text<Char> name) {
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::WinPositionNotFound);
    return DoWinPosition(window);
}

template <typename Char>
bool DoWinPlaceChild(InterpreterContext& context, LONG left, LONG top, LONG right, LONG bottom, Text<Char> parentName,
                     Text<Char> childName) {
    const HWND parent = LookupWindow<Char>(context, parentName);
    if (!parent) return context.Fail(Error::WinPlaceChildParentNotFound);
    const HWND child = FindChildWindow<Char>(context, parent, childName);
    if (!child) return context.Fail(Error::WinPlaceChildNotFound);

    const RECT pixels = ToPixels(RECT{left, top, right, bottom}, ClientSize(parent), Rounding::Nearest);
    const SIZE placed = SizeOf(pixels), current = SizeOf(WindowRect(child));
    MoveWindow(child, pixels.left, pixels.top, right == kNoResize ? current.cx : placed.cx,
               bottom == kNoResize ? current.cy : placed.cy, TRUE);
    return true;
}

template <typename Char>
std::string DoWinPositionChild(InterpreterContext& context, Text<Char> parentName, Text<Char> childName) {
    const HWND parent = LookupWindow<Char>(context, parentName);
    if (!parent) return context.Fail(Error::WinPositionChildParentNotFound);
    const HWND child = FindChildWindow<Char>(context, parent, childName);
    if (!child) return context.Fail(Error::WinPositionChildNotFound);

    RECT pixels = WindowRect(child);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&pixels), 2);
    return RectText(ToVirtual(pixels, ClientSize(parent), Rounding::Nearest), ',');
}

enum class PlacementType { Icon = 1, Normal, Zoomed };

template <typename Char>
HWND ReadPlacement(InterpreterContext& context, PlacementType type, Text<Char> name, WINDOWPLACEMENT& placement) {
    constexpr int kPumpsToSettle = 50;
    if (type < PlacementType::Icon || type > PlacementType::Zoomed) return context.Fail(Error::BadPlacementType);
    const HWND window = FindWindowDefaultWait(context, name);
    if (!window) return context.Fail(Error::PlacementWindowNotFound);

    PumpRepeatedly(context, kPumpsToSettle);
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return context.Fail(Error::PlacementFailed);
    return window;
}

std::string PlacementText(PlacementType type, const WINDOWPLACEMENT& placement) {
    if (type == PlacementType::Normal)
        return RectText(ToVirtual(placement.rcNormalPosition, ScreenSize(), Rounding::TowardZero), ' ');
    const POINT position = type == PlacementType::Icon ? placement.ptMinPosition : placement.ptMaxPosition;
    return NumberPairText(ToVirtual(position, ScreenSize(), Rounding::TowardZero));
}

/// Nothing unless exactly `count` of the first four words are given.
std::optional<RECT> ParseCoordinates(std::string_view text, ptrdiff_t count) {
    constexpr int16_t kNotGiven = 27981;  // a script can write it too
    std::array<LONG, 4> numbers;
    for (LONG& number : numbers) {
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        number = text.empty() ? kNotGiven : TextToInt(text);
        text.remove_prefix(std::min(text.find(' '), text.size()));
    }
    const auto isGiven = [](LONG number) { return static_cast<int16_t>(number) != kNotGiven; };
    if (std::ranges::count_if(numbers, isGiven) != count) return std::nullopt;
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

template <typename Char>
std::string DoWinPlaceGet(InterpreterContext& context, PlacementType type, Text<Char> name) {
    WINDOWPLACEMENT placement{};
    return ReadPlacement(context, type, name, placement) ? PlacementText(type, placement) : "";
}

template <typename Char>
std::string DoWinPlaceSet(InterpreterContext& context, PlacementType type, Text<Char> name, Text<char> coordinates) {
    WINDOWPLACEMENT placement{};
    const HWND window = ReadPlacement(context, type, name, placement);
    if (!window) return {};
    std::string previous = PlacementText(type, placement);

    const auto units = ParseCoordinates(coordinates, type == PlacementType::Normal ? 4 : 2);
    if (!units) return context.Fail(Error::WrongCoordinateCount);
    const RECT pixels = ToPixels(*units, ScreenSize(), Rounding::TowardZero);
    if (type == PlacementType::Normal) {
        placement.rcNormalPosition = pixels;
    } else if (type == PlacementType::Icon) {
        placement.ptMinPosition = TopLeft(pixels);
        placement.flags = WPF_SETMINPOSITION;
    } else {
        placement.ptMaxPosition = TopLeft(pixels);
        placement.flags = 0;
    }
    if (!SetWindowPlacement(window, &placement)) return context.Fail(Error::PlacementFailed);
    return previous;
}

}  // namespace

RECT PlacedRect(const RECT& request, SIZE currentSize, const PlacementLimits& limits) {
    if (!limits.SeveralMonitors) return PlacedOnOneMonitor(request, currentSize, limits);
    const RECT pixels = ToPixels(request, limits.Screen, Rounding::Nearest);
    return RectAt(TopLeft(pixels),
                  RequestedSize(request, pixels.top, SizeOf(pixels), currentSize, limits.DefaultBottom));
}

void DoWinPlace(InterpreterContext& context, HWND window, const RECT& request, bool activate) {
    constexpr int kPumpsToRestore = 4;
    const bool wasIcon = IsIconic(window);
    SIZE size = SizeOf(WindowRect(window));
    if (wasIcon || IsZoomed(window) || !IsWindowVisible(window)) {
        ShowNormally(context, window);
        PumpRepeatedly(context, kPumpsToRestore);
    }
    if (wasIcon) size = SizeOf(WindowRect(window));  // kNoResize does not mean the size of an icon

    const PlacementLimits limits{ScreenSize(),
                                 {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)},
                                 context.Settings.DefaultWindowRectBottom,
                                 GetSystemMetrics(SM_CMONITORS) > 1};
    MoveWindowTo(window, PlacedRect(request, size, limits), activate);
}

void MoveWindowTo(HWND window, const RECT& pixels, bool activate) {
    const SIZE size = SizeOf(pixels);
    SetWindowPos(window, nullptr, pixels.left, pixels.top, size.cx, size.cy,
                 SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
}

std::string DoWinPosition(HWND window) {
    return RectText(ToVirtual(WindowRect(window), ScreenSize(), Rounding::TowardZero), ',');
}

int32_t MeasureDefaultWindowBottom(InterpreterContext& context) {
    const OwnedWindow window(CreateWindowA(kNotifyWindowClass, "x", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, DllInstance(),
                                           context.Host.ContextHandle));
    return WindowRect(window.get()).bottom;
}

BUILTIN(WinPlace, ByPlatform<TWINS(DoWinPlaceNamed)>);
BUILTIN(WinPlaceChild, ByPlatform<TWINS(DoWinPlaceChild)>);
BUILTIN(WinPlaceGet, ByPlatform<TWINS(DoWinPlaceGet)>);
BUILTIN(WinPlaceSet, ByPlatform<TWINS(DoWinPlaceSet)>);
BUILTIN(WinPosition, ByPlatform<TWINS(DoWinPositionNamed)>);
BUILTIN(WinPositionChild, Quiet(ByPlatform<TWINS(DoWinPositionChild)>));

}  // namespace zor
