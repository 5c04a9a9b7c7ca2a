#include "system/launch/logon.h"

#include <lm.h>

#include "engine/errors.h"
#include "engine/privileges.h"
#include "system/launch/account_access.h"

namespace zor {
namespace {

constexpr size_t kMaxProfilePath = 256;

/// True when a registry function's result is success; any other is recorded.
bool Succeeded(InterpreterContext& context, LONG result, std::string_view function) {
    if (result != ERROR_SUCCESS) RecordApiError(context, result, function);
    return result == ERROR_SUCCESS;
}

/// Loads the account's hive under HKEY_USERS. One that is in use is loaded already.
bool LoadProfileHive(InterpreterContext& context, HANDLE token) {
    std::optional<SidCopy> sid = ObtainUserSid(context, token);
    const auto sidText = sid ? ConvertMySidToText(context, sid->data()) : std::nullopt;
    if (!sidText) return false;

    const std::wstring keyName = ToWide(*sidText);
    const auto file = GetProfileImagePath(context, keyName);
    if (!file || !EnablePrivilege(context, "SeRestorePrivilege")) return false;

    const LONG result = LogonEntries().LoadHive(HKEY_USERS, keyName.c_str(), file->c_str());
    return result == ERROR_SHARING_VIOLATION || Succeeded(context, result, "RegLoadKeyW");
}

void StopActingAsUser(InterpreterContext& context) {
    RevertToSelf();
    ExchangeUserToken(context, nullptr, 0);
}

/// One network query under the own account again. Only the call matters, not its answer.
void RefreshNetworkIdentity() {
    const auto query = SystemFunction<decltype(NetUserModalsGet)>("NETAPI32.DLL", "NetUserModalsGet");
    const auto release = SystemFunction<decltype(NetApiBufferFree)>("NETAPI32.DLL", "NetApiBufferFree");
    if (!query || !release) return;

    BYTE* answer = nullptr;
    query(nullptr, 0, &answer);
    if (answer) release(answer);
}

}  // namespace

LogonFunctions& LogonEntries() {
    static LogonFunctions entries{
        SystemFunction<decltype(CreateProcessWithLogonW)>("ADVAPI32.DLL", "CreateProcessWithLogonW"),
        SystemFunction<decltype(LogonUserW)>("ADVAPI32.DLL", "LogonUserW"), RegLoadKeyW};
    return entries;
}

HANDLE ExchangeUserToken(InterpreterContext& context, HANDLE token, uint32_t flags) {
    UserTokenState& state = context.State<UserTokenState>();
    const HANDLE previous = std::exchange(context.Host.UserToken, token);
    if (token) {
        state.UserTokenFlags = flags;
        state.SavedWindowStation = GetProcessWindowStation();
        return previous;
    }
    if (const HWINSTA station = std::exchange(state.SavedWindowStation, nullptr)) SetProcessWindowStation(station);
    if (previous) CloseHandle(previous);
    return previous;
}

std::optional<std::string> ConvertMySidToText(InterpreterContext& context, PSID sid) {
    if (!Checked(context, IsValidSid(sid), "IsValidSid() : ConvertMySidToText()")) return std::nullopt;

    uint64_t authority = 0;
    std::string inHexadecimal = "0x";
    for (const BYTE byte : GetSidIdentifierAuthority(sid)->Value) {
        authority = authority << 8 | byte;
        inHexadecimal += Format("%02x", byte);
    }
    std::string text = "S-1-" + (authority <= UINT32_MAX ? IntToText(authority) : inHexadecimal);
    for (DWORD index = 0; index < *GetSidSubAuthorityCount(sid); ++index)
        text += "-" + IntToText(*GetSidSubAuthority(sid, index));
    return text;
}

std::optional<std::wstring> GetProfileImagePath(InterpreterContext& context, const std::wstring& sidText) {
    const std::wstring keyName = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sidText;
    OwnedKey key;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.put());
    if (!Succeeded(context, opened, "RegOpenKeyEx")) return std::nullopt;

    wchar_t stored[kMaxProfilePath + 1] = {};
    DWORD size = kMaxProfilePath * sizeof(wchar_t);
    const LONG read =
        RegQueryValueExW(key.get(), L"ProfileImagePath", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size);
    if (!Succeeded(context, read, "RegQueryValueEx")) return std::nullopt;

    wchar_t expanded[kMaxProfilePath];
    const DWORD needed = ExpandEnvironmentStringsW(stored, expanded, kMaxProfilePath);
    if (!Checked(context, needed > 0 && needed <= kMaxProfilePath, "ExpandEnvironmentStrings")) return std::nullopt;
    if (!Succeeded(context, RegCloseKey(key.release()), "RegCloseKey")) return std::nullopt;

    // What does not exist has every attribute, and so counts as a folder.
    const bool isFolder = GetFileAttributesW(expanded) & FILE_ATTRIBUTE_DIRECTORY;
    return std::wstring(expanded) + (isFolder ? L"\\ntuser.dat" : L"");
}

bool LogonAsUser(InterpreterContext& context, Text<wchar_t> domain, Text<wchar_t> user, Text<wchar_t> password) {
    OwnedHandle token;
    const auto logon = LogonEntries().Logon;
    const bool loggedOn = logon && logon(user.c_str(), domain.c_str(), password.c_str(), LOGON32_LOGON_INTERACTIVE,
                                         LOGON32_PROVIDER_DEFAULT, token.put());
    if (!Checked(context, loggedOn, "LogonUserW") || !LoadProfileHive(context, token.get())) return false;
    if (!Checked(context, ImpersonateLoggedOnUser(token.get()), "ImpersonateLoggedOnUser")) return false;

    bool granted = false;
    const ScopeExit undo([&] {
        if (!granted) StopActingAsUser(context);
    });
    ExchangeUserToken(context, token.release(), kInteractiveDesktop | kProfileLoaded);
    granted = GrantWinstaDesktopAccess(context, context.Host.UserToken);
    return granted;
}

void EndLogon(InterpreterContext& context) {
    StopActingAsUser(context);
    RefreshNetworkIdentity();
}

}  // namespace zor
