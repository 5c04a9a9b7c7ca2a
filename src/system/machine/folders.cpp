// Where Windows keeps its own files and the user's.
#include <shlobj.h>

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "system/machine/messages.h"
#include "system/registry/registry.h"

namespace zor {
namespace {

enum class WindowsFolder : uint32_t { Windows, System, SharedWindows };

std::string DoDirWindows(InterpreterContext& context, WindowsFolder which) {
    if (which > WindowsFolder::SharedWindows) return context.Fail(Error::BadDirWindowsRequest);
    using Getter = UINT WINAPI(char*, UINT);
    Getter* get = which == WindowsFolder::System ? GetSystemDirectoryA : nullptr;
    if (which == WindowsFolder::SharedWindows && Platform.IsWin2000OrLater)
        get = SystemFunction<Getter>("KERNEL32.DLL", "GetSystemWindowsDirectoryA");

    char path[kMaxTextLength + 1] = "";
    if (!get || get(path, sizeof path) == 0) GetWindowsDirectoryA(path, sizeof path);
    const std::string folder = UpperCased(path);
    return LastChar<char>(folder) == '\\' ? folder : folder + '\\';
}

struct ShellFolder {
    std::string_view Name;
    int Id;

    /// The folders of all users are the ones whose names say so.
    bool IsCommon() const { return Name.starts_with("Common"); }
};

constexpr ShellFolder kShellFolders[] = {
    {"Desktop", CSIDL_DESKTOP},
    {"Programs", CSIDL_PROGRAMS},
    {"Personal", CSIDL_PERSONAL},
    {"Favorites", CSIDL_FAVORITES},
    {"Startup", CSIDL_STARTUP},
    {"Recent", CSIDL_RECENT},
    {"SendTo", CSIDL_SENDTO},
    {"Start Menu", CSIDL_STARTMENU},
    {"My Music", CSIDL_MYMUSIC},
    {"My Video", CSIDL_MYVIDEO},
    {"NetHood", CSIDL_NETHOOD},
    {"Fonts", CSIDL_FONTS},
    {"Templates", CSIDL_TEMPLATES},
    {"Common Start Menu", CSIDL_COMMON_STARTMENU},
    {"Common Startup", CSIDL_COMMON_STARTUP},
    {"Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
    {"AppData", CSIDL_APPDATA},
    {"PrintHood", CSIDL_PRINTHOOD},
    {"Local AppData", CSIDL_LOCAL_APPDATA},
    {"Common Favorites", CSIDL_COMMON_FAVORITES},
    {"Cache", CSIDL_INTERNET_CACHE},
    {"Cookies", CSIDL_COOKIES},
    {"History", CSIDL_HISTORY},
    {"Common AppData", CSIDL_COMMON_APPDATA},
    {"My Pictures", CSIDL_MYPICTURES},
    {"Common Programs", CSIDL_COMMON_PROGRAMS},
    {"Common Templates", CSIDL_COMMON_TEMPLATES},
    {"Common Documents", CSIDL_COMMON_DOCUMENTS},
    {"Common Administrative Tools", CSIDL_COMMON_ADMINTOOLS},
    {"Administrative Tools", CSIDL_ADMINTOOLS},
    {"CommonMusic", CSIDL_COMMON_MUSIC},
    {"CommonPictures", CSIDL_COMMON_PICTURES},
    {"CommonVideo", CSIDL_COMMON_VIDEO},
    {"CD Burning", CSIDL_CDBURN_AREA},
};

/// A number stands for itself.
std::optional<ShellFolder> ShellFolderFromName(std::string_view name) {
    if (IsIntegerText(name)) return ShellFolder{"", TextToInt(Trim(name))};
    for (const ShellFolder& folder : kShellFolders) {
        if (EqualNoCase(name, folder.Name)) return folder;
    }
    return std::nullopt;
}

std::string ShellFolderFromShell(int id) {
    auto* getPath = SystemFunction<decltype(SHGetFolderPathA)>("SHELL32.DLL", "SHGetFolderPathA");
    if (!getPath) getPath = SystemFunction<decltype(SHGetFolderPathA)>("SHFOLDER.DLL", "SHGetFolderPathA");
    char path[MAX_PATH] = "";
    return getPath && SUCCEEDED(getPath(nullptr, id, nullptr, 0, path)) ? path : "";
}

std::string ShellFolderFromRegistry(Text<char> name, bool common) {
    return ReadRegistryText(common ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name,
                            KEY_QUERY_VALUE);
}

std::string DoShortcutDir(InterpreterContext& context, Text<char> name, std::optional<int32_t> /* source */,
                          std::optional<bool> withBackslash) {
    if (name.empty()) return context.Fail(Error::ShortcutDirNameMissing);
    const auto folder = ShellFolderFromName(name);
    std::string path = folder && folder->Id >= 0 ? ShellFolderFromShell(folder->Id) : "";
    // No value of the registry has a longer name.
    if (path.empty() && FitsLimit(name, kMaxRegistryValueName))
        path = ShellFolderFromRegistry(name, folder && folder->IsCommon());
    if (withBackslash.value_or(false) && !path.empty() && LastChar<char>(path) != '\\') path += '\\';
    return path;
}

}  // namespace

BUILTIN(DirWindows, Quiet(Bind<DoDirWindows>));
BUILTIN(ShortcutDir, Quiet(Bind<DoShortcutDir>));

}  // namespace zor
