// The picture on the desktop.
#include "base/profile_files.h"
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "system/exchange/com_clients.h"

namespace zor {

extern "C" BOOL CALLBACK WinEnumXXXIcon(HWND window, LPARAM) {
    if (IsIconic(window)) InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

namespace {

enum WallpaperStyle : int32_t { kTiled = 1, kStretched = 2 };

void StoreStyle(Text<char> file, int32_t style) {
    const char* const tiled = style == kTiled ? "1" : "0";
    if (!Platform.HasNewShell) {
        WriteProfileEntry({std::nullopt, "DESKTOP", "TileWallpaper", tiled});
        WriteProfileEntry({std::nullopt, "DESKTOP", "WALLPAPER", file});
        return;
    }

    OwnedKey key;
    if (RegCreateKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", key.put()) != ERROR_SUCCESS) return;
    const auto write = [&](const char* name, Text<char> value) {
        RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), value.size() + 1);
    };
    write("TileWallpaper", tiled);
    write("WallpaperStyle", style == kStretched ? "2" : "0");
}

/// A picture's name longer than a path is left alone, as the system would refuse it.
void DoWallpaper(InterpreterContext& context, Text<char> file, int32_t style) {
    if (!FitsLimit(file, kMaxPath)) return;
    if (SetDesktopWallpaper(context, file, style)) return;

    StoreStyle(file, style);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, file.str().data(), SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
    if (!file.empty()) return;
    InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
    EnumWindows(WinEnumXXXIcon, reinterpret_cast<LPARAM>(&context));
}

}  // namespace

BUILTIN(WallPaper, Bind<DoWallpaper>);

}  // namespace zor
