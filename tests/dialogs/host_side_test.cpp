// What the ready-made dialogs do at a host's request, or where no script can see it.
#include <doctest.h>
#undef MESSAGE  // the message lists have a macro of this name

#include "dialogs/forms/ctl3d.h"
#include "dialogs/web_page.h"
#include "interpreter.h"
#include "zor/about.h"

namespace zor {
namespace {

/// An interpreter with dialogs on, and what its scripts print.
struct DialogHost {
    DialogHost() { REQUIRE(Engine); }

    zorhost::Outcome Run(std::string_view script) { return Engine->Run(script, "C:\\dialogs.qrt"); }

    /// Calls `action` once, from the loop of the next dialog.
    void SoonAfterOpening(std::function<void()> action) {
        static std::function<void()> pending;
        pending = std::move(action);
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
            if (!GetActiveWindow() || !IsWindowVisible(GetActiveWindow())) return;
            KillTimer(nullptr, timer);
            pending();
        });
    }

    std::string Printed;
    const std::unique_ptr<zorhost::Interpreter> Engine = zorhost::Interpreter::Create(
        [this](std::wstring_view text) { Printed += zorhost::Narrow(text); }, {.Dialogs = true});
};

constexpr char kEmptyDialog[] = R"(dFormat = "ZAZAROVA,6.1"
dCaption = "Open"
dWidth = 80
dHeight = 40
dNumControls = 0
Echo(Dialog("d")))";

std::string ItemText(HWND dialog, int id) {
    char text[80] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

/// An empty HKEY_CLASSES_ROOT for this process.
class ScratchClasses {
public:
    ScratchClasses() {
        RegCreateKeyA(HKEY_CURRENT_USER, kPath, key_.put());
        RegOverridePredefKey(HKEY_CLASSES_ROOT, key_.get());
    }
    ~ScratchClasses() {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, kPath);
    }

    void Set(const char* key, const char* value) { RegSetValueA(key_.get(), key, REG_SZ, value, 0); }

private:
    static constexpr char kPath[] = "Software\\ScratchClasses";
    OwnedKey key_;
};

}  // namespace

TEST_CASE_FIXTURE(DialogHost, "dialogs/host_side: the banner shows the kept texts and closes by itself") {
    const auto about = FindFunction<ZorDoDllAbout>(Engine->Module(), MAKEINTRESOURCEA(15));
    const LockedContext context(Engine->ContextHandle());
    REQUIRE(static_cast<bool>(about));
    CHECK(about(&*context, Engine->Window(), ZOR_ABOUT_KEEP_TEXTS, "Kept", nullptr, nullptr, nullptr) == 0);
    CHECK(about(&*context, Engine->Window(), 2, "Ignored", nullptr, nullptr, nullptr) == 0);
    CHECK(context->Host.AboutProductLine == "Kept");

    std::string seen;
    SoonAfterOpening([&] {
        const HWND banner = GetActiveWindow();
        seen = ItemText(banner, 500) + '/' + ItemText(banner, 10);
        CHECK_FALSE(IsWindowVisible(GetDlgItem(banner, IDOK)));
    });
    CHECK(about(&*context, Engine->Window(), ZOR_ABOUT_BANNER, "Product", nullptr, nullptr, "Notice") == 1);
    CHECK(seen == "Product/Notice");
}

TEST_CASE_FIXTURE(DialogHost,
                  "dialogs/host_side: a stop ends a dialog and leaves neither its window nor a quit message") {
    CloseHandle(CreateFileA("C:\\stop.dlg", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (const char* script :
         {"DialogBox('Open', 'C:\\stop.dlg')\nEcho(1)", "Display(3600, 'Open', '')\nEcho(1)", kEmptyDialog}) {
        SoonAfterOpening([&] { LockedContext(Engine->ContextHandle())->Stop.StopFlag = true; });
        Run(script);
        MSG message;
        CHECK_FALSE(FindWindowA(nullptr, "Open"));
        CHECK_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    }
    CHECK(Printed.empty());
    DeleteFileA("C:\\stop.dlg");
}

TEST_CASE_FIXTURE(DialogHost,
                  "dialogs/host_side: a dialog that cannot be created is an error, and no error is cleared unseen") {
    const auto refuseWindows = [](int event, WPARAM, LPARAM) CALLBACK -> LRESULT { return event == HCBT_CREATEWND; };
    const Owned<HHOOK, UnhookWindowsHookEx> hook(
        SetWindowsHookExA(WH_CBT, refuseWindows, nullptr, GetCurrentThreadId()));
    for (const char* question : {"AskLine('t', '', '')", "AskTextBox('t', '', '', 0, 0)", "TextSelect('t', 'a', ',')"})
        CHECK(Run(question).ErrorNumber == 3104);
    CHECK(Run("ErrorMode(@NOTIFY)\nArrDimension(-1)\nEcho(1)").ErrorNumber == 1628);
    CHECK(Printed.empty());
}

TEST_CASE_FIXTURE(DialogHost, "dialogs/host_side: the host's quit message does not pass for OK") {
    SoonAfterOpening([] { PostQuitMessage(0); });
    Run(kEmptyDialog);
    CHECK(Printed.empty());
    CHECK_FALSE(FindWindowA(nullptr, "Open"));
    MSG message;
    PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST_CASE("dialogs/host_side: the browser is the program of the best association") {
    ScratchClasses classes;
    CHECK_FALSE(FindBrowserCommand());
    classes.Set(".htm\\shell\\open\\command", "plain.exe %1");
    CHECK(FindBrowserCommand() == "plain.exe");
    classes.Set(".htm", "page");
    classes.Set("page\\shell\\open\\command", "class.exe");
    CHECK(FindBrowserCommand() == "class.exe");
    classes.Set("http\\shell\\open\\command", R"("C:\Program Files\x\b.exe" "%1")");
    CHECK(FindBrowserCommand() == R"(C:\Program Files\x\b.exe)");
    classes.Set("InternetShortcut\\shell\\open\\command", "shell.exe");
    CHECK(FindBrowserCommand() == "");
}

TEST_CASE("dialogs/host_side: an address that the shell cannot open goes to the browser") {
    InterpreterContext context;
    CHECK_FALSE(OpenWebPage(context, "cmd.exe", ""));
    REQUIRE(OpenWebPage(context, "cmd.exe", "/c mkdir opened"));
    for (const DWORD start = GetTickCount(); !RemoveDirectoryA("opened"); Sleep(20))
        REQUIRE(GetTickCount() - start < 60000);
}

TEST_CASE("dialogs/host_side: CTL3D32 is loaded only on old systems, and freed again") {
    const InterpreterContext context;
    for (const bool newShell : {true, false}) {
        const Restore platform(Platform.HasNewShell, newShell);
        const Ctl3d look(context);
        CHECK((GetModuleHandleA("CTL3D32.DLL") == nullptr) == newShell);
    }
    CHECK_FALSE(GetModuleHandleA("CTL3D32.DLL"));
}

}  // namespace zor
