#include "system/launch/account_access.h"

#include "engine/errors.h"

namespace zor {
namespace {

constexpr ACCESS_MASK kEditSecurity = READ_CONTROL | WRITE_DAC;
constexpr ACCESS_MASK kAllGenericRights = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;
constexpr ACCESS_MASK kAllStationRights = 0xF037F, kAllDesktopRights = 0xF01FF;
constexpr size_t kAceSizeBeforeSid = offsetof(ACCESS_ALLOWED_ACE, SidStart);

/// Checked, for a routine whose records begin with its own name.
struct Routine {
    InterpreterContext& Context;
    std::string_view Name;

    bool Check(bool succeeded, std::string_view call) const {
        if (succeeded) return true;
        const DWORD code = GetLastError();
        RecordApiError(Context, code, std::string(Name).append(": ").append(call));
        return false;
    }

    /// Asks `query(buffer, size, needed)` for the size and then for the data. Empty after a failure.
    template <typename Query>
    std::vector<BYTE> Fetch(Query query, std::string_view measuring, std::string_view reading) const {
        DWORD size = 0;
        if (!Check(!query(nullptr, 0, &size) && GetLastError() == ERROR_INSUFFICIENT_BUFFER, measuring)) return {};
        std::vector<BYTE> data(size);
        if (!Check(query(data.data(), size, &size), reading)) return {};
        return data;
    }
};

auto TokenQuery(HANDLE token, TOKEN_INFORMATION_CLASS what) {
    return
        [=](void* buffer, DWORD size, DWORD* needed) { return GetTokenInformation(token, what, buffer, size, needed); };
}

std::optional<SidCopy> CopyOf(const Routine& routine, PSID sid) {
    SidCopy copy(GetLengthSid(sid));
    if (!routine.Check(CopySid(copy.size(), copy.data(), sid), "CopySid")) return std::nullopt;
    return copy;
}

std::optional<SidCopy> ObtainLoginSid(InterpreterContext& context, HANDLE token) {
    const Routine routine{context, "ObtainLoginSid"};
    const auto data =
        routine.Fetch(TokenQuery(token, TokenGroups), "GetTokenInformation (1)", "GetTokenInformation (2)");
    if (data.empty()) return std::nullopt;

    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(data.data());
    for (const SID_AND_ATTRIBUTES& group : std::span(&groups->Groups[0], groups->GroupCount)) {
        if ((group.Attributes & SE_GROUP_LOGON_ID) == SE_GROUP_LOGON_ID) return CopyOf(routine, group.Sid);
    }
    return std::nullopt;
}

/// One access-allowed entry, and the name under which a failure to add it is recorded.
struct Grant {
    BYTE Flags;
    ACCESS_MASK Rights;
    std::string_view Call;
};

bool AppendGrant(const Routine& routine, ACL* acl, const Grant& grant, const SidCopy& sid) {
    std::vector<BYTE> bytes(kAceSizeBeforeSid + sid.size());
    auto* entry = reinterpret_cast<ACCESS_ALLOWED_ACE*>(bytes.data());
    entry->Header = {ACCESS_ALLOWED_ACE_TYPE, grant.Flags, static_cast<WORD>(bytes.size())};
    entry->Mask = grant.Rights;
    std::ranges::copy(sid, bytes.begin() + kAceSizeBeforeSid);
    return routine.Check(AddAce(acl, ACL_REVISION, MAXDWORD, entry, bytes.size()), grant.Call);
}

bool CopyEntries(const Routine& routine, ACL* from, ACL* to, std::string_view call) {
    for (DWORD index = 0; index < from->AceCount; ++index) {
        void* entry = nullptr;
        if (!routine.Check(GetAce(from, index, &entry), "GetAce")) return false;
        const DWORD size = static_cast<ACE_HEADER*>(entry)->AceSize;
        if (!routine.Check(AddAce(to, ACL_REVISION, MAXDWORD, entry, size), call)) return false;
    }
    return true;
}

bool ReplaceDacl(const Routine& routine, HANDLE object, ACL* acl) {
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    SECURITY_DESCRIPTOR descriptor;
    return routine.Check(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION),
                         "InitializeSecurityDescriptor") &&
           routine.Check(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE), "SetSecurityDescriptorDacl") &&
           routine.Check(SetUserObjectSecurityEntry(object, &what, &descriptor), "SetUserObjectSecurity");
}

bool AddGrants(const Routine& routine, HANDLE object, const SidCopy& sid, std::string_view copyingCall,
               std::initializer_list<Grant> grants) {
    const auto query = [object](void* buffer, DWORD size, DWORD* needed) {
        SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
        return GetUserObjectSecurityEntry(object, &what, buffer, size, needed);
    };
    auto descriptor = routine.Fetch(query, "GetUserObjectSecurity (2)", "GetUserObjectSecurity (1)");
    if (descriptor.empty()) return false;

    BOOL present = FALSE, defaulted = FALSE;
    ACL* old = nullptr;
    if (!routine.Check(GetSecurityDescriptorDacl(descriptor.data(), &present, &old, &defaulted),
                       "GetSecurityDescriptorDacl"))
        return false;
    if (!present || !old) return true;

    ACL_SIZE_INFORMATION sizes{};
    if (!routine.Check(GetAclInformation(old, &sizes, sizeof sizes, AclSizeInformation), "GetAclInformation"))
        return false;
    std::vector<BYTE> bytes(sizes.AclBytesInUse + grants.size() * (kAceSizeBeforeSid + sid.size()));
    auto* acl = reinterpret_cast<ACL*>(bytes.data());
    return routine.Check(InitializeAcl(acl, bytes.size(), ACL_REVISION), "InitializeAcl") &&
           CopyEntries(routine, old, acl, copyingCall) &&
           std::ranges::all_of(grants, [&](const Grant& grant) { return AppendGrant(routine, acl, grant, sid); }) &&
           ReplaceDacl(routine, object, acl);
}

}  // namespace

bool Checked(InterpreterContext& context, bool succeeded, std::string_view function) {
    if (!succeeded) RecordApiError(context, GetLastError(), function);
    return succeeded;
}

std::optional<SidCopy> ObtainUserSid(InterpreterContext& context, HANDLE token) {
    const Routine routine{context, "ObtainUserSid"};
    const auto data = routine.Fetch(TokenQuery(token, TokenUser), "GetTokenInformation (2)", "GetTokenInformation (1)");
    if (data.empty()) return std::nullopt;
    return CopyOf(routine, reinterpret_cast<const TOKEN_USER*>(data.data())->User.Sid);
}

bool AddTheAceWindowStation(InterpreterContext& context, HWINSTA station, const SidCopy& sid) {
    return AddGrants({context, "AddTheAceWindowStation"}, station, sid, "AddAce (1)",
                     {{CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE | OBJECT_INHERIT_ACE, kAllGenericRights, "AddAce (2)"},
                      {NO_PROPAGATE_INHERIT_ACE, kAllStationRights, "AddAce (3)"}});
}

bool AddTheAceDesktop(InterpreterContext& context, HDESK desktop, const SidCopy& sid) {
    return AddGrants({context, "AddTheAceDesktop"}, desktop, sid, "AddAce",
                     {{0, kAllDesktopRights, "AddAccessAllowedAce"}});
}

bool GrantWinstaDesktopAccess(InterpreterContext& context, HANDLE token) {
    const HWINSTA original = GetProcessWindowStation();
    if (!Checked(context, original != nullptr, "GetProcessWindowStation")) return false;
    const Owned<HWINSTA, CloseWindowStation> station(OpenWindowStationA("winsta0", FALSE, kEditSecurity));
    if (!Checked(context, station.get() != nullptr, "OpenWindowStation")) return false;

    // A desktop can only be opened in the process's own station, which in turn cannot be closed.
    if (!Checked(context, SetProcessWindowStation(station.get()), "SetProcessWindowStation")) return false;
    const ScopeExit goBack([original] { SetProcessWindowStation(original); });
    const Owned<HDESK, CloseDesktop> desktop(
        OpenDesktopA("default", 0, FALSE, kEditSecurity | DESKTOP_WRITEOBJECTS | DESKTOP_READOBJECTS));
    if (!Checked(context, desktop.get() != nullptr, "OpenDesktop")) return false;

    const auto sid = ObtainLoginSid(context, token);
    return sid && AddTheAceWindowStation(context, station.get(), *sid) &&
           AddTheAceDesktop(context, desktop.get(), *sid);
}

}  // namespace zor
