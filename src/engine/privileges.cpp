#include "engine/privileges.h"

#include "engine/errors.h"

namespace zor {

bool EnablePrivilege(InterpreterContext& context, const char* name) {
    TOKEN_PRIVILEGES privileges{1, {{{}, SE_PRIVILEGE_ENABLED}}};
    if (!LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) return false;

    OwnedHandle token;
    const bool impersonating = context.Host.UserToken != nullptr;
    if (impersonating ? !OpenThreadToken(GetCurrentThread(), TOKEN_ADJUST_PRIVILEGES, TRUE, token.put())
                      : !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put())) {
        RecordApiError(context, GetLastError(), impersonating ? "OpenThreadToken" : "OpenProcessToken");
        return false;
    }
    if (AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) return true;
    RecordApiError(context, GetLastError(), "AdjustTokenPrivileges");
    return false;
}

}  // namespace zor
