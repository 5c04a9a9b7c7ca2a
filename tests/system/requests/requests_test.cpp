#include "base/file_io.h"
#include "base/paths.h"
#include "engine/context.h"
#include "support/linked_interpreter.h"
#include "system/requests/system_calls.h"

namespace zor {
namespace {

/// What the replaced system calls were asked, and the error that they fail with; 0 lets them succeed.
std::string asked;
DWORD refusal = 0;

BOOL Note(const std::string& request) {
    asked += request;
    SetLastError(refusal);
    return refusal == 0;
}

struct SafeMachine {
    LinkedInterpreter Script;
    const Restore<DWORD> Refusal{refusal, 0};
    const Restore<decltype(ExitWindowsEntry)> Exit{
        ExitWindowsEntry, [](UINT flags, DWORD reason) WINAPI { return Note(Format("%u %lX", flags, reason)); }};
    const Restore<decltype(PowerStateEntry)> Power{
        PowerStateEntry, [](BOOL suspend, BOOL force) WINAPI { return Note(Format("%d %d", suspend, force)); }};
    const Restore<decltype(SetClockEntry)> Clock{
        SetClockEntry, [](const SYSTEMTIME* t) WINAPI {
            return Note(Format("%d-%d-%d %d:%d:%d.%d", t->wYear, t->wMonth, t->wDay, t->wHour, t->wMinute, t->wSecond,
                               t->wMilliseconds));
        }};
    const Restore<decltype(DelayedMoveEntry)> Move{
        DelayedMoveEntry, [](const char* from, const char* to, DWORD flags)
                              WINAPI { return Note(Format("%s %s %lu", from, to ? to : "deleted", flags)); }};

    /// The result, and after a '|' what the system was asked.
    std::string Request(const std::string& arguments) {
        asked.clear();
        const std::string result = Script.Evaluate("IntControl(" + arguments + ")");
        return result + "|" + asked;
    }
};

TEST_CASE("system/requests: logging off, restarting and shutting down end the script quietly") {
    const std::pair<std::string, UINT> requests[] = {
        {"66, 0, 0, 0", EWX_LOGOFF},
        {"66, 0, 1, 0", EWX_LOGOFF | EWX_FORCE},
        {"67, 0, 0, 0", EWX_REBOOT},
        {"68, 0, 0, 0", EWX_SHUTDOWN | EWX_POWEROFF},
        {"68, 0, 7, 1", EWX_SHUTDOWN | EWX_FORCE},
        {"68, 0, 0, 2", EWX_SHUTDOWN | EWX_POWEROFF},
    };
    for (const auto& [arguments, flags] : requests) {
        SafeMachine machine;
        InterpreterContext& context = machine.Script.Context();
        refusal = ERROR_BUSY;
        CHECK(machine.Request(arguments + ", 0") == Format("0|%u 80040001", flags));
        refusal = 0;
        machine.Script.Run("IntControl(" + arguments + ", 0)\nlater = 1");
        CHECK_FALSE(GetVariableText(context, "later"));
        CHECK(context.Errors.LastLoggedCaption == "");
    }
}

TEST_CASE("system/requests: the clock and the power state") {
    SafeMachine machine;
    CHECK(machine.Request("58, '24:01:15', 0, 0, 0") == "1|2024-1-15 0:0:0.0");
    CHECK(machine.Request("58, '2024:02:30:10:00:00', 0, 0, 0") == "error 1575|");
    CHECK(machine.Request("69, 1, 0, 0, 0") == "1|1 0");
    refusal = ERROR_ACCESS_DENIED;
    CHECK(machine.Request("58, '50:12:31:23:59:58', 0, 0, 0") == "0|1950-12-31 23:59:58.0");
    CHECK(machine.Request("69, 0, 5, 0, 0") == "0|0 1");
}

TEST_CASE("system/requests: a user without the right") {
    SafeMachine machine;
    refusal = ERROR_PRIVILEGE_NOT_HELD;
    // With this set the thread's token is used, and at first the thread has none.
    const Restore user(machine.Script.Context().Host.UserToken, INVALID_HANDLE_VALUE);
    CHECK(machine.Request("58, '24:01:15', 0, 0, 0") == "error 1576|");
    CHECK(machine.Request("69, 1, 0, 0, 0") == "error 1576|");
    CHECK(machine.Request("67, 0, 0, 0, 0") == "error 1388|");

    OwnedHandle own, restricted;
    LUID_AND_ATTRIBUTES shutdown{};
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown.Luid);
    REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.put()));
    REQUIRE(CreateRestrictedToken(own.get(), 0, 0, nullptr, 1, &shutdown, 0, nullptr, restricted.put()));
    REQUIRE(ImpersonateLoggedOnUser(restricted.get()));
    CHECK(machine.Request("68, 0, 0, 0, 0") == "error 1388|");
    CHECK(machine.Request("69, 1, 0, 0, 0") == "0|1 0");
    RevertToSelf();
}

TEST_CASE("system/requests: a move at the next restart") {
    SafeMachine machine;
    const std::string previous = GetCurDir<char>();
    REQUIRE(CreateDirPath<char>("C:\\later\\sub"));
    SetCurrentDirectoryA("C:\\later");
    AppendToFile("a.txt", "a");

    CHECK(machine.Request("30, 'a.txt', '', 0, 0") == "1|C:\\later\\a.txt deleted 4");
    CHECK(machine.Request("30, 'a.txt', 'sub', 0, 0") == "1|C:\\later\\a.txt C:\\later\\sub\\a.txt 5");
    CHECK(machine.Request("30, 'a.txt', 'c:\\*.bak', 0, 0") == "1|C:\\later\\a.txt c:\\a.bak 5");
    CHECK(machine.Request("30, 'a.txt', 'D:\\a.txt', 0, 0") == "error 1428|");
    CHECK(machine.Request("30, 'notepad.exe', '', 0, 0") == "error 1426|");
    CHECK(machine.Request("30, '', '', 0, 0") == "error 1426|");
    // The system is asked for names of up to 259 characters.
    const std::string longest = "C:\\later\\" + std::string(250, 'b');
    CHECK(machine.Request("30, 'a.txt', '" + longest + "', 0, 0") == "1|C:\\later\\a.txt " + longest + " 5");
    CHECK(machine.Request("30, 'a.txt', '" + longest + "b', 0, 0") == "0|");
    CHECK(machine.Request("30, StrFill('a', 260), '', 0, 0") == "error 1426|");
    refusal = ERROR_ACCESS_DENIED;
    CHECK(machine.Request("30, 'a.txt', 'b.txt', 0, 0").starts_with("0|"));
    refusal = ERROR_CALL_NOT_IMPLEMENTED;
    CHECK(machine.Request("30, 'a.txt', '', 0, 0").starts_with("0|"));
    CHECK(machine.Request("30, 'a.txt', 'missing\\b.txt', 0, 0").starts_with("0|"));
    CHECK(machine.Request("30, 'a.txt', 'b.txt', 0, 0").starts_with("2|"));
    CHECK((!GetAttributes("a.txt") && DeleteFileA("b.txt")));

    SetCurrentDirectoryA(previous.c_str());
    RemoveDirectoryA("C:\\later\\sub");
    RemoveDirectoryA("C:\\later");
}

TEST_CASE("system/requests: changes are announced to a window") {
    SafeMachine machine;
    const WNDPROC listen = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) WINAPI -> LRESULT {
        if (message != WM_SETTINGCHANGE && message != WM_DEVMODECHANGE)
            return DefWindowProcA(window, message, wParam, lParam);
        Note(Format("%X %s", message, reinterpret_cast<const char*>(lParam)));
        return 7;
    };
    SetWindowLongPtrA(machine.Script.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listen));
    const std::string window = IntToText(HandleToInt(machine.Script.Window()));
    CHECK(machine.Request("59, " + window + ", '', 0, 0") == "7|1A ");
    CHECK(machine.Request("60, " + window + ", 'Printer', 0, 0") == "7|1B Printer");
    CHECK(machine.Request("59, -1, 'Environment', 0, 0").ends_with("|1A Environment"));
    CHECK(machine.Request("60, " + window + ", '', 0, 0") == "error 1577|");
    CHECK(machine.Request("60, 0, '', 0, 0") == "error 1464|");
}

TEST_CASE("system/requests: the wait for released keys") {
    LinkedInterpreter script;
    keybd_event(VK_F24, 0, 0, 0);
    SetTimer(script.Window(), 1, 100,
             [](HWND, UINT, UINT_PTR, DWORD) WINAPI { keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0); });
    REQUIRE(GetAsyncKeyState(VK_F24) < 0);
    CHECK(script.Evaluate("IntControl(80, 0, 0, 0, 0)") == "1");
    CHECK(GetAsyncKeyState(VK_F24) >= 0);
}

/// A certificate in the user's store, for as long as this lives.
class UserCertificate {
public:
    explicit UserCertificate(const char* subject, const char* purpose = nullptr) {
        BYTE encoded[100];
        CERT_NAME_BLOB name{sizeof encoded, encoded};
        CertStrToNameA(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, encoded, &name.cbData, nullptr);
        const auto made = CertCreateSelfSignCertificate(0, &name, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
        REQUIRE(made);
        if (purpose) CertAddEnhancedKeyUsageIdentifier(made, purpose);
        const HCERTSTORE store = CertOpenSystemStoreA(0, "My");
        REQUIRE(CertAddCertificateContextToStore(store, made, CERT_STORE_ADD_ALWAYS, nullptr));
        CertCloseStore(store, 0);
        DWORD size = sizeof hash_;
        CertGetCertificateContextProperty(made, CERT_SHA1_HASH_PROP_ID, hash_, &size);
        CertFreeCertificateContext(made);
    }

    /// Wine does not save a deletion that is made through the store.
    ~UserCertificate() {
        std::string key = "Software\\Microsoft\\SystemCertificates\\My\\Certificates\\";
        for (const BYTE byte : hash_) key += Format("%02X", byte);
        CHECK(RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str()) == ERROR_SUCCESS);
    }

    std::string LowerCaseThumbprint() const {
        std::string text;
        for (const BYTE byte : hash_) text += Format("%x", byte);
        return text;
    }

private:
    BYTE hash_[20];
};

BOOL WINAPI NoteSigning(DWORD flags, HWND, LPCWSTR, const CRYPTUI_WIZ_DIGITAL_SIGN_INFO* request,
                        PCCRYPTUI_WIZ_DIGITAL_SIGN_CONTEXT*) {
    CHECK(flags == CRYPTUI_WIZ_NO_UI);
    char subject[100];
    CertGetNameStringA(request->pSigningCertContext, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, subject,
                       sizeof subject);
    const auto& details = *request->pSignExtInfo;
    for (const wchar_t* text :
         {request->pwszFileName, details.pwszDescription, details.pwszMoreInfoLocation, request->pwszTimestampURL})
        asked += text ? ToAnsi(text) + " " : "- ";
    return Note(Format("%s %lu;", subject, details.dwAttrFlags));
}

TEST_CASE("system/requests: naming a certificate, and signing with it") {
    SafeMachine machine;
    const Restore wizard(SignEntry, NoteSigning);
    const UserCertificate mail("CN=Mail", szOID_PKIX_KP_EMAIL_PROTECTION), any("CN=Any"), unnamed("CN=Unnamed");
    const auto sign = [&](const std::string& fields) { return machine.Request("93, 0, '" + fields + "', 0, 0"); };

    CHECK(machine.Request("93, 2, '" + mail.LowerCaseThumbprint() + "', 'Mine', 0") == "1|");
    CHECK(sign("a.exe\tMine\t\t\t") == "error 1825|");
    CHECK(machine.Request("93, 2, '" + any.LowerCaseThumbprint() + "', 'Mine', 0") == "1|");
    CHECK(sign("a.exe\tMINE\t\t\t") == "1|a.exe - - - Any 1;");
    CHECK(sign("a.exe\tMine\twhat\twhere\twhen\t") == "1|a.exe what where when Any 1;");
    CHECK(sign("a.exe\t\t\t\t") == "error 1825|");
    CHECK(sign("a.exe\tMine\t\tfour") == "error 1824|");
    CHECK(sign("a.exe\tMine\t\t\t\tsix") == "error 1824|");
    CHECK(sign(std::string(256, 'a') + "\tMine\t\t\t") == "error 1824|");
    CHECK(machine.Request("93, 2, 'ABC', 'Mine', 0") == "error 1825|");
    CHECK(machine.Request("93, 3, '', '', 0") == "error 1809|");

    refusal = TYPE_E_TYPEMISMATCH;
    CHECK(sign("a.exe\tMine\t\t\t") == "error 1825|a.exe - - - Any 1;a.exe - - - Any 2;");
    refusal = ERROR_FILE_NOT_FOUND;
    CHECK(sign("a.exe\tMine\t\t\t") == "error 1825|a.exe - - - Any 1;");
    const Restore older(Platform);
    Platform.IsWinXP = Platform.IsVistaOrLater = false;
    CHECK(sign("a.exe\tMine\t\t\t") == "error 1253|");
}

}  // namespace
}  // namespace zor
