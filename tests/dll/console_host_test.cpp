// zor.exe as a program: its arguments, its two streams and its exit status.
#include "base/owners.h"
#include "interpreter.h"
#include "support/scratch_file.h"

namespace {

/// The folder of the test programs and fixtures, with zor.exe among them.
std::string ProgramFolder() {
    char self[MAX_PATH];
    const std::string program(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    return program.substr(0, program.rfind('\\'));
}

BOOL CALLBACK CancelBoxOf(HWND window, LPARAM process) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char kind[16] = "";
    GetClassNameA(window, kind, sizeof kind);
    if (owner == static_cast<DWORD>(process) && std::string_view(kind) == "#32770")
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

/// The exit status, standard output and standard error, with a '|' between them. A box that the program shows is
/// answered with Cancel.
std::string RunZor(const std::wstring& arguments) {
    std::wstring command = L'"' + zorhost::Widen(ProgramFolder()) + L"\\zor.exe\" " + arguments;

    const ScratchFile outFile("C:\\out.txt", ""), errorFile("C:\\error.txt", "");
    DWORD status = 0;
    {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        const auto open = [&](const char* path) {
            constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            return zor::OwnedHandle(CreateFileA(path, GENERIC_WRITE, kShareAll, &inherited, OPEN_EXISTING, 0, nullptr));
        };
        const zor::OwnedHandle out = open("C:\\out.txt"), error = open("C:\\error.txt");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.get();
        startup.hStdError = error.get();
        PROCESS_INFORMATION started;
        REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, L"C:\\",
                               &startup, &started));
        const zor::OwnedHandle process(started.hProcess), thread(started.hThread);
        constexpr DWORD kLookForBoxes = 100;
        while (WaitForSingleObject(process.get(), kLookForBoxes) == WAIT_TIMEOUT)
            EnumWindows(CancelBoxOf, static_cast<LPARAM>(started.dwProcessId));
        GetExitCodeProcess(process.get(), &status);
    }
    return std::to_string(status) + '|' + zorhost::ReadFileBytes(L"C:\\out.txt").value() + '|' +
           zorhost::ReadFileBytes(L"C:\\error.txt").value();
}

std::string RunZor(const std::string& arguments) {
    return RunZor(zorhost::Widen(arguments));
}

}  // namespace

TEST_CASE("dll/console_host: arguments arrive unchanged, and output is UTF-8, also of a UTF-16 text") {
    const ScratchFile script("C:\\s.qrt",
                             "Echo(param0 : '[' : param1 : '][' : param2 : '][' : param3 : ']\xE4')\n"
                             "Echo(ChrHexToUnicode('2D4E8765'))\nExit");
    CHECK(RunZor(R"(s.qrt "a  b" "" "it's \"so\" `%x%`")") ==
          "0|3[a  b][][it's \"so\" `%x%`]\xC3\xA4\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n|");
}

TEST_CASE("dll/console_host: an error goes to standard error, with status 1") {
    const ScratchFile script("C:\\s.qrt", "Echo('before')\nx = 1 / 0");
    CHECK(RunZor("s.qrt") == "1|before\r\n|C:\\s.qrt(2): error 3062: Attempt to divide by zero\r\n    x = 1 / 0\r\n");
}

TEST_CASE("dll/console_host: an argument and the script's name keep the characters that the ANSI code page lacks") {
    const ScratchFile script("C:\\s.qrt", "Echo(param1 : '|' : param2 : VarType(param2))");
    CHECK(RunZor(L"s.qrt \u4E2D\u6587 \"a \\\"b\"") == "0|\xE4\xB8\xAD\xE6\x96\x87|a \"b128\r\n|");
    CHECK(RunZor("s.qrt \xE4 b") == "0|\xC3\xA4|b2\r\n|");
    CHECK(RunZor(L"missing\u4E2D.qrt") == "2||zor: cannot read C:\\missing\xE4\xB8\xAD.qrt\r\n");
}

TEST_CASE("dll/console_host: an error's details follow its line, indented, also where a box showed them") {
    const std::string error = "1||C:\\s.qrt(1): error 3068: Function Syntax. Illegal delimiter found.\r\n";
    const std::string details =
        "    Function may need more parameters, or a period was used when a comma was expected\r\n";
    const ScratchFile script("C:\\s.qrt", "x = StrSub('abc')");
    CHECK(RunZor("s.qrt") == error + "    x = StrSub('abc')\r\n" + details);
    CHECK(RunZor("--dialogs s.qrt") == error + details);

    // Those of an error in a function, without the blank line that parts their texts.
    const ScratchFile nested("C:\\s.qrt", "#DefineFunction F()\nReturn undefinedfn + 1\n#EndFunction\nx = F()");
    const std::string ran = RunZor("s.qrt");
    CHECK(
        ran.ends_with("    Return undefinedfn + 1\r\n    Uninitialized variable or undefined function:\r\n"
                      "        undefinedfn\r\n"));
}

TEST_CASE("dll/console_host: the details of an error in a called file or in Execute, and none from a handled error") {
    const char* const kHint =
        "    Function may need more parameters, or a period was used when a comma was expected\r\n";
    const ScratchFile called("C:\\c.qrt", "x = StrSub('abc')");
    const std::pair<const char*, std::string> endings[] = {
        {"Call('c.qrt', '')", kHint},
        {"Execute x = StrSub('abc')", std::string("    Execute x = StrSub('abc')\r\n") + kHint},
        {"IntControl(73, 3, 0, 'H', 0)\n#DefineFunction H(e)\nReturn 0\n#EndFunction\nx = StrSub('abc')\n"
         "ErrorEvent(-3, 7001, 'boom')",
         "error User-Defined Error:  7001: boom\r\n"},
    };
    for (const auto& [text, ending] : endings) {
        const ScratchFile script("C:\\s.qrt", text);
        const std::string ran = RunZor("s.qrt");
        CHECK(ran.starts_with("1||"));
        CHECK_MESSAGE(ran.ends_with(ending), ran);
    }
}

TEST_CASE("dll/console_host: an error inside Execute, a called file or a function is named by number and message") {
    const std::string kDivide = "error 3062: Attempt to divide by zero\r\n";
    const ScratchFile called("C:\\c.qrt", "Execute Execute x = 1 / 0");
    const char* const kFunction = "#DefineFunction F()\nx = 1 / 0\n#EndFunction\n";
    const std::string kExtender = "AddExtender('" + ProgramFolder() + "\\extender_ansi.dll')\n";
    const std::pair<std::string, std::string> kRuns[] = {
        {"Execute x = 1 / 0", "(1): " + kDivide + "    Execute x = 1 / 0\r\n"},
        {"Execute Execute x = 1 / 0", "(1): " + kDivide + "    Execute Execute x = 1 / 0\r\n"},
        {"Call('c.qrt', '')", "(1): " + kDivide + "    Execute Execute x = 1 / 0\r\n"},
        {std::string(kFunction) + "F()", "(4): " + kDivide + "    x = 1 / 0\r\n"},
        {std::string(kFunction) + "Execute F()", "(4): " + kDivide + "    Execute F()\r\n"},
        {"Execute ErrorEvent(-3, 7001, 'boom')",
         "(1): error User-Defined Error:  7001: boom\r\n    Execute ErrorEvent(-3, 7001, 'boom')\r\n"},
        {kExtender + "Execute FailWith(-3, 'broken')",
         "(2): error ZOR Extender Error:  broken\r\n    Execute FailWith(-3, 'broken')\r\n"},
    };
    for (const auto& [text, reported] : kRuns) {
        const ScratchFile script("C:\\s.qrt", text);
        CHECK(RunZor("s.qrt") == "1||C:\\s.qrt" + reported);
    }

    // Where the boxes are shown and cancelled, nothing is logged, and the error is still named.
    for (const char* text : {"Execute Execute x = 1 / 0", "Call('c.qrt', '')"}) {
        const ScratchFile script("C:\\s.qrt", text);
        CHECK(RunZor("--dialogs s.qrt") == "1||C:\\s.qrt(1): " + kDivide);
    }
    const ScratchFile script("C:\\s.qrt", kExtender + "Execute FailWith(-3, 'broken')");
    CHECK(RunZor("--dialogs s.qrt") == "1||C:\\s.qrt(2): error ZOR Extender Error:  broken\r\n");

    // An error that a handler took ended nothing, and is not named when the run ends later.
    const ScratchFile exits("C:\\e.qrt", "Exit");
    const ScratchFile handled("C:\\h.qrt", kExtender + "Execute FailWith(-3, 'broken')\n:CANCEL\nCall('e.qrt', '')");
    CHECK(RunZor("--dialogs h.qrt") == "1||C:\\h.qrt(4): error 9013: The script failed\r\n");
}

TEST_CASE("dll/console_host: wrong usage and a missing script have status 2") {
    CHECK(RunZor("--dialogs").starts_with("2||usage"));
    CHECK(RunZor("missing.qrt") == "2||zor: cannot read C:\\missing.qrt\r\n");
}

TEST_CASE("dll/console_host: an error in a called file fails the run, also one without a number or outside log mode") {
    const ScratchFile script("C:\\s.qrt", "Call('b.qrt', '')\nEcho('after')");
    const std::pair<std::string, std::string> endings[] = {
        {"AddExtender('" + ProgramFolder() + "\\extender_ansi.dll')\nFailWith(-3, 'broken')", "broken"},
        {"IntControl(38, 0, '', 0, 0)\nx = 1 / 0", "error 3062: Attempt to divide by zero"}};
    for (const auto& [called, reported] : endings) {
        const ScratchFile file("C:\\b.qrt", called);
        const std::string ran = RunZor("s.qrt");
        CHECK(ran.starts_with("1||"));
        CHECK(ran.find(reported) != std::string::npos);
    }
}

TEST_CASE("dll/console_host: an Exit in a called file ends the run with status 0, also when a function called it") {
    const char* const kCallers[] = {
        "Call('leave.qrt', '')",
        "#DefineFunction Outer()\nCall('leave.qrt', '')\n#EndFunction\nOuter()",
        "#DefineSubroutine Inner()\nCall('leave.qrt', '')\n#EndSubroutine\n"
        "#DefineFunction Outer()\nInner()\n#EndFunction\nOuter()",
    };
    for (const char* caller : kCallers) {
        const ScratchFile script("C:\\s.qrt", std::string(caller) + "\nEcho('after')");
        {
            const ScratchFile leave("C:\\leave.qrt", "Exit");
            CHECK(RunZor("s.qrt") == "0||");
        }
        const ScratchFile fail("C:\\leave.qrt", "x = 1 / 0");
        const std::string ran = RunZor("s.qrt");
        CHECK(ran.starts_with("1||"));
        CHECK(ran.find("error 3062") != std::string::npos);
    }
}

TEST_CASE("dll/console_host: a Ctrl+Z ends a line for the line number as for the engine") {
    const std::pair<std::string, int> kScripts[] = {
        {"Echo('a')\x1Ax = 1 / 0", 2},
        {"#DefineFunction F()\x1AReturn 1\n#EndFunction\r\n\x1A\nx = 1 / 0", 6},
    };
    for (const auto& [text, line] : kScripts) {
        const ScratchFile script("C:\\s.qrt", text);
        CHECK(RunZor("s.qrt").find("C:\\s.qrt(" + std::to_string(line) + "): error 3062") != std::string::npos);
    }
}
