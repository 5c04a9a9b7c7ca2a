// What kind of Windows this process runs on, and access to system functions that may be missing.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zor {

struct PlatformFlags {
    uint32_t OsMajorVersion = 0;
    uint32_t OsMinorVersion = 0;
    bool IsWin9x = false;
    bool IsWinNT = false;
    bool IsWin95 = false;
    bool IsWin95First = false;
    bool IsWin98 = false;
    bool IsWinMe = false;
    bool IsWin98OrMe = false;
    bool HasNewShell = false;
    bool IsWin2000OrLater = false;
    bool IsWinXP = false;
    bool IsVistaOrLater = false;
    bool IsWow64 = false;
    bool DbcsEnabled = false;
};

/// Valid after InitPlatform. Only tests write to it.
inline PlatformFlags Platform;

/// The module that holds this code and its resources.
HINSTANCE DllInstance();

/// Fills Platform and the character tables. Later calls do nothing.
void InitPlatform();

/// GetProcAddress with the function's type; null when the module or the function is missing.
template <typename Function>
Function* FindFunction(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

/// Loads a DLL from the system directory, never from the current one, and leaves it loaded.
HMODULE SystemModule(const char* name);

/// A function that older systems lack: `SystemFunction<decltype(BlockInput)>("USER32.DLL", "BlockInput")`.
template <typename Function>
Function* SystemFunction(const char* module, const char* name) {
    return FindFunction<Function>(SystemModule(module), name);
}

/// Scripts hold handles as 32-bit integers; the way back sign-extends, as 64-bit Windows expects.
inline int32_t HandleToInt(const void* handle) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}

template <typename Handle>
Handle IntToHandle(int32_t number) {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(number));
}

/// True when the thread's key state or the keyboard itself reports the key as down.
bool IsKeyPressed(int virtualKey);

/// Whether every byte of a range can be accessed. They ask the memory manager and never fault.
bool IsReadable(const void* address, size_t size);
bool IsWritable(const void* address, size_t size);

}  // namespace zor
