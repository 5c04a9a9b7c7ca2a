// The token that programs are started under, and logging an account on in order to get one.
#pragma once

#include "engine/context.h"

namespace zor {

enum UserTokenFlag : uint32_t {
    kInteractiveDesktop = 1,  // programs start on winsta0\default, in a console of their own
    kProfileLoaded = 2,
};

/// What goes with HostBinding::UserToken.
struct UserTokenState : SubsystemState {
    uint32_t UserTokenFlags = 0;
    HWINSTA SavedWindowStation = nullptr;
};

/// Makes programs start under `token`. A null token closes the present one instead, and returns to the window
/// station that was current when it was set. Gives the previous token.
HANDLE ExchangeUserToken(InterpreterContext& context, HANDLE token, uint32_t flags);

/// Logs an account on, loads its profile and opens the interactive desktop to it. Until EndLogon this thread
/// acts as the account, and its token is the user token. Failures are recorded, and leave no logon behind.
bool LogonAsUser(InterpreterContext& context, Text<wchar_t> domain, Text<wchar_t> user, Text<wchar_t> password);

/// The profile and the access to the desktop stay, because the started program needs them.
void EndLogon(InterpreterContext& context);

/// Such as "S-1-5-18"; nothing, with the failure recorded, for an invalid SID.
std::optional<std::string> ConvertMySidToText(InterpreterContext& context, PSID sid);

/// The file that holds the registry hive of the account with this SID.
std::optional<std::wstring> GetProfileImagePath(InterpreterContext& context, const std::wstring& sidText);

/// The system functions that need a second account. Only tests replace them.
struct LogonFunctions {
    decltype(CreateProcessWithLogonW)* CreateWithLogon;  // null before Windows 2000
    decltype(LogonUserW)* Logon;
    decltype(RegLoadKeyW)* LoadHive;
};
LogonFunctions& LogonEntries();

}  // namespace zor
