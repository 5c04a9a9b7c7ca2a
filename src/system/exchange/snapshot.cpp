// Pictures of the screen on the clipboard.
#include "engine/builtin.h"
#include "system/exchange/clipboard.h"
#include "system/exchange/messages.h"

namespace zor {
namespace {

enum class Subject : uint32_t {
    Screen,
    TopLevelClient,
    TopLevelWindow,
    ForegroundClient,
    ForegroundWindow,
    AllMonitors
};

RECT ScreenArea() {
    const bool several = GetSystemMetrics(SM_CMONITORS) > 1;
    return {0, 0, GetSystemMetrics(several ? SM_CXVIRTUALSCREEN : SM_CXSCREEN),
            GetSystemMetrics(several ? SM_CYVIRTUALSCREEN : SM_CYSCREEN)};
}

RECT AllMonitorsArea() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT area{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return IsRectEmpty(&area) ? ScreenArea() : area;  // Windows 95 lacks these metrics
}

RECT WindowArea(Subject subject) {
    const RECT screen = ScreenArea();
    HWND window = GetForegroundWindow();
    if (subject == Subject::TopLevelClient || subject == Subject::TopLevelWindow) {
        while (const HWND parent = window ? GetParent(window) : nullptr) window = parent;
    }
    if (!IsWindow(window)) return screen;

    RECT area{};
    if (subject == Subject::TopLevelClient || subject == Subject::ForegroundClient) {
        GetClientRect(window, &area);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        GetWindowRect(window, &area);
    }
    return {std::clamp(area.left, 0L, screen.right), std::clamp(area.top, 0L, screen.bottom),
            std::clamp(area.right, 0L, screen.right), std::clamp(area.bottom, 0L, screen.bottom)};
}

OwnedGdi<HPALETTE> CreateSystemPalette(HDC screen) {
    constexpr int kStaticColors = 20, kMostColors = 256, kBlackAndWhite = 2;
    constexpr WORD kPaletteVersion = 0x300;
    const int reserved =
        GetSystemPaletteUse(screen) == SYSPAL_STATIC ? GetDeviceCaps(screen, NUMCOLORS) : kBlackAndWhite;
    const int reported = GetDeviceCaps(screen, SIZEPALETTE);
    const int size = reported > 0 ? std::min(reported, kMostColors) : kStaticColors;

    struct {
        WORD Version, Count;
        PALETTEENTRY Entries[kMostColors];
    } palette{kPaletteVersion, static_cast<WORD>(size), {}};
    GetSystemPaletteEntries(screen, 0, size, palette.Entries);
    for (int index = 0; index < size; ++index)
        palette.Entries[index].peFlags = index >= reserved / 2 && index < size - reserved / 2 ? PC_NOCOLLAPSE : 0;
    return OwnedGdi<HPALETTE>(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette)));
}

struct Picture {
    OwnedGdi<HBITMAP> Bitmap;
    OwnedGdi<HPALETTE> Palette;
};

Picture CopyScreen(InterpreterContext& context, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    const ScopeExit releaseScreen([screen] { ReleaseDC(nullptr, screen); });
    const Owned<HDC, DeleteDC> memory(CreateCompatibleDC(screen));

    Picture picture{OwnedGdi<HBITMAP>(CreateCompatibleBitmap(screen, width, height)), CreateSystemPalette(screen)};
    if (!memory || !picture.Bitmap) return context.Fail(Error::SnapShotMemory);
    if (!picture.Palette) return context.Fail(Error::SnapShotPalette);

    const HGDIOBJ oldBitmap = SelectObject(memory.get(), picture.Bitmap.get());
    const HPALETTE oldPalette = SelectPalette(screen, picture.Palette.get(), FALSE);
    RealizePalette(screen);
    BitBlt(memory.get(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectPalette(screen, oldPalette, FALSE);
    SelectObject(memory.get(), oldBitmap);
    return picture;
}

template <typename Handle>
bool GiveToClipboard(UINT format, OwnedGdi<Handle>& object) {
    return SetClipboardDataEntry(format, object.get()) && object.release();
}

bool DoSnapShot(InterpreterContext& context, Subject subject) {
    if (subject > Subject::AllMonitors) return context.Fail(Error::BadSnapShotRequest);
    Picture picture = CopyScreen(context, subject == Subject::Screen        ? ScreenArea()
                                          : subject == Subject::AllMonitors ? AllMonitorsArea()
                                                                            : WindowArea(subject));
    if (context.Failed()) return false;

    const OpenedClipboard clipboard(context);
    const bool given = clipboard && EmptyClipboard() && GiveToClipboard(CF_BITMAP, picture.Bitmap) &&
                       GiveToClipboard(CF_PALETTE, picture.Palette);
    if (!given) return context.Fail(Error::SnapShotClipboard);
    return true;
}

}  // namespace

BUILTIN(SnapShot, Bind<DoSnapShot>);

}  // namespace zor
