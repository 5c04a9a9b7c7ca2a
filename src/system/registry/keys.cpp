// Opening, creating, listing and deleting registry keys; remote registries and hives.
#include "base/paths.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/privileges.h"
#include "files/file_times.h"
#include "system/registry/messages.h"
#include "system/registry/registry.h"

namespace zor {
namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

struct StatusError {
    LSTATUS Status;
    MessageId Error;
};

/// Records a failed call, and stores the error that its status stands for, or else `general`.
Failure FailCall(InterpreterContext& context, LSTATUS status, const char* function, MessageId general,
                 std::initializer_list<StatusError> special = {}) {
    RecordApiError(context, status, function);
    const auto found = std::ranges::find(special, status, &StatusError::Status);
    return context.Fail(found == special.end() ? general : found->Error);
}

// Opening and closing.

HKEY DoRegOpenKey(InterpreterContext& context, HKEY key, Text<char> subkey) {
    if (!RequireSubkeyPath(context, subkey)) return nullptr;
    HKEY opened = nullptr;
    const LSTATUS status = Platform.IsWow64
                               ? RegOpenKeyExA(key, subkey.c_str(), 0, InView(context, kReadWrite), &opened)
                               : RegOpenKeyA(key, subkey.c_str(), &opened);
    if (status != ERROR_SUCCESS) return FailCall(context, status, "RegOpenKey", Error::RegOpenKeyFailed);
    return opened;
}

HKEY DoRegCreateKey(InterpreterContext& context, HKEY key, Text<char> subkey) {
    if (!RequireSubkeyPath(context, subkey)) return nullptr;
    HKEY created = nullptr;
    const LSTATUS status = Platform.IsWow64 ? RegCreateKeyExA(key, subkey.c_str(), 0, nullptr, 0,
                                                              InView(context, kReadWrite), nullptr, &created, nullptr)
                                            : RegCreateKeyA(key, subkey.c_str(), &created);
    if (status != ERROR_SUCCESS) return FailCall(context, status, "RegCreateKey", Error::RegCreateKeyFailed);
    return created;
}

std::optional<REGSAM> AccessOfMode(std::string_view mode) {
    if (EqualNoCase(mode, "READ")) return KEY_READ;
    if (EqualNoCase(mode, "WRITE")) return KEY_WRITE;
    if (EqualNoCase(mode, "FULL")) return KEY_ALL_ACCESS;
    if (IsIntegerText(mode)) return TextToInt(Trim(mode));
    return std::nullopt;
}

HKEY DoRegOpenKeyEx(InterpreterContext& context, HKEY key, Text<char> subkey, Text<char> mode) {
    const auto access = AccessOfMode(mode);
    if (!access) return context.Fail(Error::RegBadOpenMode);
    if (!RequireSubkeyPath(context, subkey)) return nullptr;
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(key, subkey.c_str(), 0, InView(context, *access), &opened);
    if (status != ERROR_SUCCESS) return FailCall(context, status, "RegOpenKeyEx", Error::RegOpenKeyFailed);
    return opened;
}

bool DoRegCloseKey(InterpreterContext& context, HKEY key) {
    if (RegCloseKey(key) != ERROR_SUCCESS) return context.Fail(Error::RegCloseKeyFailed);
    return true;
}

enum class RegistryView : uint32_t { Default, Bits32, Bits64 };

bool DoRegOpenFlags(InterpreterContext& context, RegistryView view) {
    if (view > RegistryView::Bits64) return context.Fail(Error::BadFlags);
    if (!Platform.IsWow64) return false;
    context.Settings.RegistryView = view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    return true;
}

HKEY DoRegConnect(InterpreterContext& context, Text<char> computer, HKEY root) {
    constexpr size_t kMaxComputer = 2 + kMaxDnsName;  // two backslashes first
    if (!FitsLimit(computer, kMaxComputer)) return context.Fail(Error::RegBadComputerName);
    HKEY remote = nullptr;
    const LSTATUS status = RegConnectRegistryA(computer.c_str(), root, &remote);
    if (status == ERROR_SUCCESS) return remote;
    return FailCall(context, status, "RegConnectRegistry", Error::RegConnectFailed,
                    {{ERROR_DLL_INIT_FAILED, Error::RegNoRemoteService},
                     {ERROR_BAD_NETPATH, Error::RegBadComputerName},
                     {ERROR_INVALID_COMPUTERNAME, Error::RegBadComputerName},
                     {ERROR_INVALID_HANDLE, Error::RegConnectBadHandle}});
}

// Deleting.

LSTATUS DeleteEmptyKey(HKEY key, Text<char> subkey, REGSAM view) {
    static auto* const deleteInView = SystemFunction<decltype(RegDeleteKeyExA)>("ADVAPI32.DLL", "RegDeleteKeyExA");
    return view && deleteInView ? deleteInView(key, subkey.c_str(), view, 0) : RegDeleteKeyA(key, subkey.c_str());
}

bool RegDeleteKeyTree(HKEY key, Text<char> subkey, REGSAM view) {
    // A name of nothing but backslashes would open, and empty, the parent.
    if (subkey.find_first_not_of('\\') == npos) return false;
    {
        const OwnedKey opened = OpenSubkey(key, subkey, DELETE | KEY_ENUMERATE_SUB_KEYS | view);
        if (!opened) return false;
        while (const auto child = SubkeyName(opened.get(), 0)) {
            if (!RegDeleteKeyTree(opened.get(), *child, view)) return false;
        }
    }
    return DeleteEmptyKey(key, subkey, view) == ERROR_SUCCESS;
}

bool DoRegDeleteKey(InterpreterContext& context, HKEY key, Text<char> subkey) {
    if (Platform.IsWinNT && subkey.empty()) return context.Fail(Error::RegBlankSubkey);
    if (!RequireSubkeyPath(context, subkey)) return false;
    // Windows 95 deletes the subkeys by itself.
    const bool deleted = Platform.IsWinNT ? RegDeleteKeyTree(key, subkey, context.Settings.RegistryView)
                                          : RegDeleteKeyA(key, subkey.c_str()) == ERROR_SUCCESS;
    if (!deleted) return context.Fail(Error::RegDeleteKeyFailed);
    return true;
}

// Looking at keys.

OwnedKey OpenToQuery(const InterpreterContext& context, HKEY key, Text<char> subkey) {
    return OpenSubkey(key, subkey, InView(context, KEY_QUERY_VALUE));
}

bool DoRegExistKey(InterpreterContext& context, HKEY key, Text<char> subkey) {
    return subkey.size() <= kMaxSubkeyPath && OpenToQuery(context, key, subkey);
}

void AddToList(std::string& list, std::string_view name) {
    if (!name.empty()) list.append(list.empty() ? "" : "\t").append(name);
}

std::string DoRegQueryKey(HKEY key, uint32_t index) {
    return SubkeyName(key, index).value_or("");
}

std::string DoRegQueryKeys(HKEY key) {
    std::string list;
    for (DWORD index = 0; const auto name = SubkeyName(key, index); ++index) AddToList(list, *name);
    return list;
}

std::string DoRegQueryItem(InterpreterContext& context, HKEY key, Text<char> subkey) {
    constexpr DWORD kLongestName = 32766;  // in bytes, of 16,383 characters
    if (!RequireSubkeyPath(context, subkey)) return {};
    const OwnedKey opened = OpenToQuery(context, key, subkey);
    if (!opened) return context.Fail(Error::RegSubkeyNotOpened);

    std::string list, name(kLongestName, '\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = kLongestName + 1;
        if (RegEnumValueA(opened.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr)) return list;
        AddToList(list, name.c_str());
    }
}

std::string DoRegQueryKeyLastWriteTime(InterpreterContext& context, HKEY key, Text<char> subkey) {
    if (!Platform.IsWinNT) return context.Fail(Error::NotOnThisPlatform);
    if (!RequireSubkeyPath(context, subkey)) return {};
    const OwnedKey opened = OpenToQuery(context, key, subkey);
    if (!opened) return context.Fail(Error::RegSubkeyNotOpened);

    FILETIME written{};
    const LSTATUS status = RegQueryInfoKeyA(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, &written);
    if (status != ERROR_SUCCESS) return FailCall(context, status, "RegQueryInfoKey", Error::RegWriteTimeFailed);
    return FormatFileTimeYmdHms(context, written);
}

// Hives.

bool MayLoadHives(InterpreterContext& context) {
    if (Platform.IsWinNT && !EnablePrivilege(context, "SeRestorePrivilege")) return context.Fail(Error::HivePrivilege);
    return true;
}

bool DoRegLoadHive(InterpreterContext& context, HKEY key, Text<char> subkey, Text<char> file) {
    if (!RequireSubkeyPath(context, subkey)) return false;
    const auto path = FitsLimit(file, kMaxPath) ? FindFileOnPath(file) : std::nullopt;
    if (!path) return context.Fail(Error::HiveFileNotFound);
    if (!MayLoadHives(context)) return false;

    const LSTATUS status = RegLoadKeyA(key, subkey.c_str(), path->c_str());
    if (status == ERROR_SUCCESS) return true;
    return FailCall(context, status, "RegLoadKey", Error::HiveFailed,
                    {{ERROR_BADDB, Error::NotAHive},
                     {ERROR_BADKEY, Error::HiveBadLoadKey},
                     {ERROR_SHARING_VIOLATION, Error::HiveInUse},
                     {ERROR_ACCESS_DENIED, Error::HiveAccessDenied},
                     {ERROR_INVALID_HANDLE, Error::HiveBadHandle}});
}

bool DoRegUnloadHive(InterpreterContext& context, HKEY key, Text<char> subkey) {
    if (!RequireSubkeyPath(context, subkey) || !MayLoadHives(context)) return false;
    const LSTATUS status = RegUnLoadKeyA(key, subkey.c_str());
    if (status == ERROR_SUCCESS) return true;
    return FailCall(context, status, "RegUnLoadKey", Error::HiveFailed,
                    {{ERROR_INVALID_PARAMETER, Error::HiveBadSubkey},
                     {ERROR_ACCESS_DENIED, Error::HiveAccessDenied},
                     {ERROR_INVALID_HANDLE, Error::HiveBadHandle},
                     {ERROR_BADKEY, Error::HiveBadUnloadKey}});
}

}  // namespace

BUILTIN(RegCloseKey, Quiet(Bind<DoRegCloseKey>));
BUILTIN(RegConnect, Bind<DoRegConnect>);
BUILTIN(RegCreateKey, Quiet(Bind<DoRegCreateKey>));
BUILTIN(RegDeleteKey, Quiet(Bind<DoRegDeleteKey>));
BUILTIN(RegExistKey, Quiet(Bind<DoRegExistKey>));
BUILTIN(RegLoadHive, Quiet(Bind<DoRegLoadHive>));
BUILTIN(RegOpenFlags, Quiet(Bind<DoRegOpenFlags>));
BUILTIN(RegOpenKey, Quiet(Bind<DoRegOpenKey>));
BUILTIN(RegOpenKeyEx, Quiet(Bind<DoRegOpenKeyEx>));
BUILTIN(RegQueryItem, Quiet(Bind<DoRegQueryItem>));
BUILTIN(RegQueryKey, Quiet(Bind<DoRegQueryKey>));
BUILTIN(RegQueryKeyLastWriteTime, Quiet(Bind<DoRegQueryKeyLastWriteTime>));
BUILTIN(RegQueryKeys, Quiet(Bind<DoRegQueryKeys>));
BUILTIN(RegUnloadHive, Quiet(Bind<DoRegUnloadHive>));

}  // namespace zor
