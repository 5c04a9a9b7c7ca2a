#include "system/launch/shortcut_target.h"

#include <shlobj.h>

#include <vector>

#include "base/com_ptr.h"
#include "base/owners.h"
#include "system/launch/process.h"

namespace zor {

std::optional<ShortcutTarget> ReadShortcutTarget(const std::wstring& path) {
    if (FAILED(CoInitialize(nullptr))) return std::nullopt;
    const ScopeExit uninitialize([] { CoUninitialize(); });

    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())))
        return std::nullopt;
    const auto file = link.As<IPersistFile>();
    if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;

    char target[MAX_PATH] = {}, directory[MAX_PATH] = {};
    WIN32_FIND_DATAA found;
    if (FAILED(link->GetPath(target, MAX_PATH, &found, 0)) || !target[0]) return std::nullopt;

    // Arguments that fill this buffer make a command that is refused, so that cut ones never run.
    std::vector<char> arguments(kMaxCommandLine + 1);
    int show = SW_SHOWNORMAL;
    link->GetArguments(arguments.data(), kMaxCommandLine);
    link->GetWorkingDirectory(directory, MAX_PATH);
    link->GetShowCmd(&show);
    return ShortcutTarget{target, arguments.data(), directory, show};
}

}  // namespace zor
