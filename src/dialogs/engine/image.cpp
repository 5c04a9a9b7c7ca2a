/*
 * Finds, loads and paints bitmap files for dialogs. Loading reads the file through once and then
 * has the system open it as a DIB section, the only kind of bitmap that Paint accepts. The first
 * paint makes the palette and the DrawDib context and keeps them for later ones; RealizeFor needs
 * that context and gives false until it exists. A failed load leaves an image without a bitmap,
 * for which Paint gives false.
 */
#include "dialogs/engine/image.h"

#include <cstring>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/system_limits.h"
#include "dialogs/engine/drawing.h"

namespace zor {
namespace {

constexpr UINT kMostColors = 256;

// Laid out like BITMAPINFO, but with room for a full table of 256 colours.
struct BitmapInfo {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[kMostColors];
};

std::optional<std::string> FindImageFile(std::string_view name) {
    if (!FitsLimit(name, kMaxPath)) return std::nullopt;
    const PathParts<char> parts = SplitPath(name);
    if (parts.Name.empty()) return std::nullopt;
    const auto search = [file = std::string(parts.Name)](const char* folder) { return SearchFile<char>(file, folder); };

    // The name's own folder is not tried first: for art\logo.bmp the current directory comes
    // first, then art, and last a search with no folder given.
    auto path = search(GetCurDir<char>().c_str());
    if (!path && !parts.Folder.empty())
        path = search(std::string(SplitPath<char>(ExpandFullPath(name)).Folder).c_str());
    return path ? path : search(nullptr);
}

/// The entries of the bitmap's colour table; none for a bitmap in full colour.
std::span<const RGBQUAD> ReadColorTable(HBITMAP bitmap, BitmapInfo& info) {
    const Owned<HDC, DeleteDC> memory(CreateCompatibleDC(nullptr));
    // Destroyed before memory, so the bitmap is deselected by the time the device context is
    // deleted.
    const auto state = KeepDcState(memory.get());
    SelectObject(memory.get(), bitmap);
    return {info.Colors, GetDIBColorTable(memory.get(), 0, kMostColors, info.Colors)};
}

HPALETTE CreateBitmapPalette(std::span<const RGBQUAD> colors) {
    if (colors.empty()) return CreateHalftonePalette(WindowDc().get());
    // Matches the layout of LOGPALETTE, which itself declares only one entry. RGBQUAD starts with
    // blue and PALETTEENTRY with red, so the colours are copied by component.
    struct {
        WORD Version = 0x300;
        WORD Count = 0;
        PALETTEENTRY Entries[kMostColors];
    } palette;
    for (const RGBQUAD& color : colors)
        palette.Entries[palette.Count++] = {color.rgbRed, color.rgbGreen, color.rgbBlue, 0};
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

/// The system maps a bitmap file to load it, and a page that a failing medium cannot give there ends the process. A
/// read of the whole file fails instead, and leaves its pages at hand for the mapping.
bool CanBeMapped(const std::string& path) {
    const OwnedHandle file = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    return file && ReadsToItsEnd(file.get());
}

}  // namespace

DialogImage DialogImage::Load(std::string name) {
    DialogImage image;
    const auto path = FindImageFile(name);
    if (!path || !CanBeMapped(*path)) return image;
    image.bitmap_.reset(static_cast<HBITMAP>(LoadImageA(nullptr, path->c_str(), IMAGE_BITMAP, 0, 0,
                                                        LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE)));
    // Keeps the name as it was given, not the path that was found.
    image.name_ = std::move(name);
    return image;
}

bool DialogImage::Paint(HDC dc, const RECT* target, bool foregroundPalette) {
    DIBSECTION section;
    // GetObject returns the size of a DIBSECTION only for a DIB section; other bitmaps are turned
    // away here.
    if (!bitmap_ || GetObjectA(bitmap_.get(), sizeof section, &section) != sizeof section) return false;
    BitmapInfo info{section.dsBmih, {}};
    const auto colors = ReadColorTable(bitmap_.get(), info);
    // StretchDIBits expects the three masks right after the header, where a colour table would
    // begin. Bitmaps with masks have no such table, so no colours are lost.
    if (info.Header.biCompression == BI_BITFIELDS)
        std::memcpy(info.Colors, section.dsBitfields, sizeof section.dsBitfields);
    if (!palette_) palette_.reset(CreateBitmapPalette(colors));
    if (!drawDib_) drawDib_.reset(DrawDibOpen());

    // Puts the old palette back on every return below, once the drawing is done.
    const ScopeExit restore(
        [dc, old = SelectPalette(dc, palette_.get(), !foregroundPalette)] { SelectPalette(dc, old, TRUE); });
    RealizePalette(dc);
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    const RECT area = target ? *target : RECT{0, 0, width, height};
    const SIZE size{area.right - area.left, area.bottom - area.top};
    // DrawDib takes bit masks for a compression, and may have no codec for it.
    if (info.Header.biCompression == BI_BITFIELDS) {
        return StretchDIBits(dc, area.left, area.top, size.cx, size.cy, 0, 0, width, height, section.dsBm.bmBits,
                             reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY) > 0;
    }
    return DrawDibDraw(drawDib_.get(), dc, area.left, area.top, size.cx, size.cy, &info.Header, section.dsBm.bmBits, 0,
                       0, width, height, foregroundPalette ? 0 : DDF_BACKGROUNDPAL);
}

bool DialogImage::RealizeFor(HWND window, bool background) {
    // DrawDibRealize also gives 0 when no colour changed, so the window is repainted only after a
    // real change.
    if (!drawDib_ || DrawDibRealize(drawDib_.get(), WindowDc(window).get(), background) == 0) return false;
    return InvalidateRect(window, nullptr, TRUE);
}

}  // namespace zor
