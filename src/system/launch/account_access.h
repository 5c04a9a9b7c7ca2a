// The SIDs of a token, and opening the interactive window station and desktop to them. Whatever fails here is
// recorded with RecordApiError.
#pragma once

#include "engine/context.h"

namespace zor {

using SidCopy = std::vector<BYTE>;

/// Passes on whether a system call succeeded, and records the last error under `function` if it did not.
bool Checked(InterpreterContext& context, bool succeeded, std::string_view function);

std::optional<SidCopy> ObtainUserSid(InterpreterContext& context, HANDLE token);

/// These append to the object's DACL. An object without one is open to everyone, and stays so.
bool AddTheAceWindowStation(InterpreterContext& context, HWINSTA station, const SidCopy& sid);
bool AddTheAceDesktop(InterpreterContext& context, HDESK desktop, const SidCopy& sid);

/// Gives the token's logon session full access to winsta0 and its default desktop.
bool GrantWinstaDesktopAccess(InterpreterContext& context, HANDLE token);

/// Only tests replace these, because under Wine the two do nothing.
inline auto* GetUserObjectSecurityEntry = GetUserObjectSecurity;
inline auto* SetUserObjectSecurityEntry = SetUserObjectSecurity;

}  // namespace zor
