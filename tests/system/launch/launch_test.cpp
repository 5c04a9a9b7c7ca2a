#include "base/file_io.h"
#include "native/services.h"
#include "system/launch/account_access.h"
#include "system/launch/association.h"
#include "system/launch/launcher.h"
#include "system/launch/logon.h"
#include "system/launch/registrations.h"

#include "support/linked_interpreter.h"

using namespace zor;

namespace {

std::string logons;  // domain, password and command of each try
DWORD refusal;

BOOL WINAPI RefuseLogon(LPCWSTR, LPCWSTR domain, LPCWSTR password, DWORD, LPCWSTR, LPWSTR command, DWORD, LPVOID,
                        LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
    logons += ToAnsi(domain) + "," + (password ? ToAnsi(password) : "null") + "," + ToAnsi(command) + ";";
    SetLastError(refusal);
    return FALSE;
}

BOOL WINAPI HandOutOwnToken(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, DWORD, PHANDLE token) {
    return OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, token);
}

LONG WINAPI HiveInUse(HKEY, LPCWSTR, LPCWSTR) {
    return ERROR_SHARING_VIOLATION;
}

Restore<LogonFunctions> RefusingWith(DWORD error) {
    logons.clear();
    refusal = error;
    return {LogonEntries(), {RefuseLogon, HandOutOwnToken, HiveInUse}};
}

std::string RunAs(LinkedInterpreter& zor, const std::string& program, const std::string& account) {
    return zor.Evaluate("RunWithLogon('" + program + "', '/c exit 5', '', @HIDDEN, @GETEXITCODE, " + account + ")");
}

ACL* objectDacl;
std::string writtenDacl;  // flags and rights of each entry

BOOL WINAPI ReadSecurity(HANDLE, PSECURITY_INFORMATION, PSECURITY_DESCRIPTOR buffer, DWORD size, DWORD* needed) {
    *needed = sizeof(SECURITY_DESCRIPTOR);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size >= *needed && InitializeSecurityDescriptor(buffer, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(buffer, TRUE, objectDacl, FALSE);
}

BOOL WINAPI WriteSecurity(HANDLE, PSECURITY_INFORMATION, PSECURITY_DESCRIPTOR descriptor) {
    ACL* acl = static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Dacl;
    void* entry = nullptr;
    for (DWORD index = 0; GetAce(acl, index, &entry); ++index) {
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        writtenDacl += Format("%X:%lX ", allowed->Header.AceFlags, allowed->Mask);
    }
    return TRUE;
}

}  // namespace

TEST_CASE("system/launch: placeholders of an open command") {
    const auto expand = [](const char* pattern) { return ExpandOpenCommand<char>(pattern, "f", R"( a  "b c" d)"); };
    CHECK(expand("%1 %*") == R"(f a  "b c" d)");
    CHECK(expand("%3-%*-%*") == R"("b c"-d-)");
    CHECK(expand("%*%9%%1%x%") == "%%1%x%");
}

TEST_CASE("system/launch: commands by association") {
    LinkedInterpreter zor;
    WriteProfileStringA("Extensions", "zqa", "view.exe ^.zqa");
    WriteProfileStringA("Extensions", "zqb", "view.dll ^.zqb");
    CHECK(AssociatedCommand("x.exe a.txt", false) == "x.exe a.txt");
    CHECK(AssociatedCommand("setup /q", true) == "setup.EXE /q");
    CHECK(AssociatedCommand(R"(C:\my.dir\a.b.zqa)", false) == R"(view.exe C:\my.dir\a.b.zqa)");
    CHECK(AssociatedCommand(R"("C:\my dir\a.zqa")", false) == R"(view.exe "C:\my dir\a.zqa")");
    CHECK(!AssociatedCommand("a.zqb", false));
    CHECK(!AssociatedCommand("a.zqc", true));
    for (const char* key : {"zqa", "zqb"}) WriteProfileStringA("Extensions", key, nullptr);

    char program[] = "cmd /c exit";
    CHECK(DLLServices(zor.Handle(), ZOR_LAUNCH, program, nullptr, SW_HIDE, 1) == 1);
    CHECK(DLLServices(zor.Handle(), ZOR_LAUNCH, program, nullptr, SW_HIDE, 0) == 0);
}

TEST_CASE("system/launch: a refused logon is retried once, and never runs as the caller") {
    LinkedInterpreter zor;
    const auto seam = RefusingWith(ERROR_LOGON_FAILURE);
    CHECK(RunAs(zor, "cmd", "'u', 'd', '', 0") == "error 1932");
    CHECK(logons == R"(d,,"cmd" /c exit 5;d,null,"cmd" /c exit 5;)");

    logons.clear();
    CHECK(RunAs(zor, "cmd", "'u', '.', 'secret', -1") == "error 1932");
    CHECK(std::ranges::count(logons, ';') == 2);
    CHECK(logons.find(";.,") == npos);
}

TEST_CASE("system/launch: an account whose names are longer than any is not tried") {
    LinkedInterpreter zor;
    const auto seam = RefusingWith(ERROR_INVALID_PARAMETER);
    CHECK(RunAs(zor, "cmd", "StrFill('u', 256), StrFill('d', 255), StrFill('p', 256), 0") == "error 1932");
    CHECK(std::ranges::count(logons, ';') == 1);

    logons.clear();
    for (const char* account :
         {"StrFill('u', 257), 'd', 'p', 0", "'u', StrFill('d', 256), 'p', 0", "'u', 'd', StrFill('p', 257), 0"}) {
        CHECK(RunAs(zor, "cmd", account) == "error 1932");
    }
    CHECK(logons.empty());
}

TEST_CASE("system/launch: a shortcut's target is quoted, and keeps the logon") {
    LinkedInterpreter zor;
    zor.Run(R"(ShortcutMake("C:\zor link.lnk", "C:\windows\system32\cmd.exe", "/c exit 9", "", @ICON))");
    const ScopeExit remove([] { DeleteFileA("C:\\zor link.lnk"); });
    CHECK(zor.Evaluate("RunEnviron('C:\\zor link', '/c exit 1', @HIDDEN, @GETEXITCODE)") == "9");

    const auto seam = RefusingWith(ERROR_FILE_NOT_FOUND);
    CHECK(RunAs(zor, "C:\\zor link", "'u', 'd', 'p', 0") == "error 1932");
    CHECK(LowerCased(logons).ends_with(R"(d,p,"c:\windows\system32\cmd.exe" /c exit 9;)"));
}

TEST_CASE("system/launch: the shell opens what is left, but never for a host's token") {
    LinkedInterpreter zor;
    AppendToFile("C:\\left.zqd", "text");
    zor.Run(R"(ShortcutMake("C:\left.lnk", "C:\left.zqd", "", "", @ICON)
               RegSetValue(@REGCLASSES, ".zqd", "zqd")
               RegSetValue(@REGCLASSES, "zqd\shell\open\command", "C:\windows\system32\cmd.exe /c exit"))");
    const ScopeExit remove([&] {
        for (const char* file : {"C:\\left.zqd", "C:\\left.lnk"}) DeleteFileA(file);
        for (const std::string key : {".zqd", "zqd"}) zor.Evaluate("RegDeleteKey(@REGCLASSES, '" + key + "')");
    });
    const char* const open = R"(RunEnviron("C:\left", "", @HIDDEN, @GETPROCID))";
    CHECK(zor.Evaluate(open) == "1");
    CHECK(zor.Evaluate(R"(Run("C:\left", StrFill("x", 8182)))") == "error 1932");

    OwnedHandle token;
    REQUIRE(HandOutOwnToken(nullptr, nullptr, nullptr, 0, 0, token.put()));
    const Restore user(zor.Context().Host.UserToken, token.get());
    CHECK(zor.Evaluate(open) == "error 1932");
}

TEST_CASE("system/launch: the own logon starts the program and keeps the host's token") {
    LinkedInterpreter zor;
    InterpreterContext& context = zor.Context();
    const auto seam = RefusingWith(ERROR_ACCESS_DENIED);
    const Restore version(Platform.OsMinorVersion, 2);
    HANDLE hostToken = nullptr;
    REQUIRE(HandOutOwnToken(nullptr, nullptr, nullptr, 0, 0, &hostToken));
    CHECK(DLLServices(zor.Handle(), ZOR_SET_USER_TOKEN, nullptr, nullptr, 0, reinterpret_cast<intptr_t>(hostToken)) ==
          0);

    const auto sid = ConvertMySidToText(context, ObtainUserSid(context, hostToken).value().data());
    const std::string profile = R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\)" + sid.value();
    OwnedKey key;
    REQUIRE(RegCreateKeyA(HKEY_LOCAL_MACHINE, profile.c_str(), key.put()) == ERROR_SUCCESS);
    if (RegQueryValueExA(key.get(), "ProfileImagePath", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        RegSetValueExA(key.get(), "ProfileImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\u"), 5);
    CHECK(GetProfileImagePath(context, ToWide(*sid)).value().ends_with(L"\\ntuser.dat"));

    CHECK(RunAs(zor, "cmd", "'u', '.', 'p', 0") == "5");
    CHECK(RunAs(zor, "cmd", "'', '.', 'p', 0") == "error 1932");
    CHECK(context.State<UserTokenState>().UserTokenFlags == 0);
    CHECK(ObtainUserSid(context, hostToken).has_value());
    CHECK(DLLServices(zor.Handle(), ZOR_SET_USER_TOKEN, nullptr, nullptr, 0, 0) ==
          reinterpret_cast<intptr_t>(hostToken));
}

TEST_CASE("system/launch: a grant is appended to a DACL, and an open object stays open") {
    LinkedInterpreter zor;
    const Restore read(GetUserObjectSecurityEntry, ReadSecurity);
    const Restore write(SetUserObjectSecurityEntry, WriteSecurity);
    SidCopy system{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    CHECK(ConvertMySidToText(zor.Context(), system.data()) == "S-1-5-18");
    CHECK(AddTheAceDesktop(zor.Context(), nullptr, system));
    CHECK(writtenDacl == "");

    std::vector<BYTE> bytes(64);
    const Restore dacl(objectDacl, reinterpret_cast<ACL*>(bytes.data()));
    InitializeAcl(objectDacl, bytes.size(), ACL_REVISION);
    AddAccessAllowedAce(objectDacl, ACL_REVISION, 1, system.data());
    CHECK(AddTheAceWindowStation(zor.Context(), nullptr, system));
    CHECK(AddTheAceDesktop(zor.Context(), nullptr, system));
    CHECK(writtenDacl == "0:1 B:F0000000 4:F037F 0:1 0:F01FF ");
}

TEST_CASE("system/launch: a failure is explained") {
    LinkedInterpreter zor;
    CHECK(!LaunchProgram<char>(zor.Context(), {"no such program", "", "", SW_HIDE, nullptr}).Started);
    CHECK(zor.Context().Errors.ExtraErrorInfo.find("WinExec Error:\n\n    File not found") != npos);
}
