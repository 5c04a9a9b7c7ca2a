#include "base/platform.h"

#include <delayimp.h>

#include "base/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace zor {
namespace {

PlatformFlags DetectPlatform() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;

    PlatformFlags flags;
    flags.OsMajorVersion = major;
    flags.OsMinorVersion = minor;
    flags.IsWin9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    flags.IsWinNT = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    flags.IsWin95 = flags.IsWin9x && major == 4 && minor == 0;
    flags.IsWin95First = flags.IsWin95 && LOWORD(version.dwBuildNumber) <= 1000;
    flags.IsWin98 = flags.IsWin9x && major == 4 && minor == 10;
    flags.IsWinMe = flags.IsWin9x && major == 4 && minor == 90;
    flags.IsWin98OrMe = flags.IsWin98 || flags.IsWinMe;
    flags.HasNewShell = flags.IsWin9x || (flags.IsWinNT && major >= 4);
    flags.IsWin2000OrLater = flags.IsWinNT && major >= 5;
    flags.IsWinXP = flags.IsWinNT && major == 5 && minor != 0;
    flags.IsVistaOrLater = flags.IsWinNT && major >= 6;
    flags.DbcsEnabled = GetSystemMetrics(SM_DBCSENABLED) != 0;

    if (flags.IsWin2000OrLater) {
        const auto isWow64Process = SystemFunction<decltype(IsWow64Process)>("KERNEL32.DLL", "IsWow64Process");
        BOOL wow64 = FALSE;
        flags.IsWow64 = isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
    }
    return flags;
}

bool HasAccess(const void* address, size_t size, DWORD protections) {
    auto position = reinterpret_cast<uintptr_t>(address);
    if (size > UINTPTR_MAX - position) return false;

    for (const uintptr_t end = position + size; position < end;) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(reinterpret_cast<void*>(position), &region, sizeof region)) return false;
        if (region.State != MEM_COMMIT || !(region.Protect & protections) || (region.Protect & PAGE_GUARD)) {
            return false;
        }
        position = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

/// A script may have turned WOW64's file redirection off, and then the system directory holds 64-bit DLLs.
/// This puts it on for as long as it lives, and back as it was.
class RedirectionOn {
public:
    RedirectionOn() {
        if (!Platform.IsWow64) return;
        const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
        const auto disable = FindFunction<BOOL WINAPI(void**)>(kernel, "Wow64DisableWow64FsRedirection");
        const auto enable = FindFunction<BOOLEAN WINAPI(BOOLEAN)>(kernel, "Wow64EnableWow64FsRedirection");
        revert_ = FindFunction<BOOL WINAPI(void*)>(kernel, "Wow64RevertWow64FsRedirection");
        // Turning it off tells how it was.
        if (!disable || !enable || !revert_ || !disable(&previous_)) revert_ = nullptr;
        if (revert_) enable(TRUE);
    }
    ~RedirectionOn() {
        if (revert_) revert_(previous_);
    }
    RedirectionOn(const RedirectionOn&) = delete;
    RedirectionOn& operator=(const RedirectionOn&) = delete;

private:
    BOOL(WINAPI* revert_)(void*) = nullptr;
    void* previous_ = nullptr;
};

constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

/// The run time loads the DLLs of delayed imports by their bare names at the first call, when a script may have
/// made any folder the current one; older systems look there before the system directory. The common controls
/// keep the bare name, by which the host's manifest chooses their version.
FARPROC WINAPI LoadDelayedImport(unsigned notification, PDelayLoadInfo info) noexcept try {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    if (lstrcmpiA(info->szDll, "comctl32.dll") != 0) return reinterpret_cast<FARPROC>(SystemModule(info->szDll));
    const RedirectionOn redirected;
    return reinterpret_cast<FARPROC>(LoadLibraryA(info->szDll));
} catch (const std::exception&) {
    return nullptr;  // the run time then loads it by name
}

}  // namespace

HINSTANCE DllInstance() {
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

void InitPlatform() {
    static bool done = false;
    if (std::exchange(done, true)) return;
    Platform = DetectPlatform();
    InitCharacterTable();
}

HMODULE SystemModule(const char* name) {
    if (const HMODULE loaded = GetModuleHandleA(name)) return loaded;

    char directory[MAX_PATH] = "";
    GetSystemDirectoryA(directory, MAX_PATH);
    const std::string path = std::string(directory) + '\\' + name;
    const RedirectionOn redirected;
    return LoadLibraryA(path.c_str());
}

bool IsKeyPressed(int virtualKey) {
    return GetKeyState(virtualKey) < 0 || GetAsyncKeyState(virtualKey) < 0;
}

bool IsReadable(const void* address, size_t size) {
    return HasAccess(address, size, kWritable | PAGE_READONLY | PAGE_EXECUTE_READ);
}

bool IsWritable(const void* address, size_t size) {
    return HasAccess(address, size, kWritable);
}

}  // namespace zor

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = zor::LoadDelayedImport;
}
