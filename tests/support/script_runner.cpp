// Runs prepared script cases through the DLL, each in a fresh interpreter, all in one process.
//
//     script_runner.exe LIST
//
// LIST names a folder on each line. A folder holds case.qrt, the directory `work` to run it in and
// perhaps `drive`, the steps for the window driver, and `dialogs`, which keeps log mode off. The runner
// adds `out`, and when the case has ended `status`: "ok" or the error number, then the message.
#include <cstdio>
#include <utility>

#include "interpreter.h"
#include "window_driver.h"

namespace {

using namespace zorhost;

void Append(const std::wstring& path, std::wstring_view text) {
    FILE* file = _wfopen(path.c_str(), L"ab");
    const std::string bytes = Narrow(text, CP_UTF8) + '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string RunCase(const std::wstring& folder) {
    const auto print = [&](std::wstring_view text) { Append(folder + L"\\out", text); };
    Interpreter::Options options;
    options.Dialogs = ReadFileBytes((folder + L"\\dialogs").c_str()).has_value();
    const auto interpreter = Interpreter::Create(print, options);
    if (!interpreter) return "the interpreter did not start";
    interpreter->SetParameters({});

    const std::wstring path = folder + L"\\case.qrt";
    WindowDriver driver(ReadFileBytes((folder + L"\\drive").c_str()).value_or(""),
                        [&](std::string_view text) { print(Widen(text)); });
    const Outcome outcome = interpreter->Run(ReadFileBytes(path.c_str()).value(), Narrow(path));
    if (const std::string trouble = driver.Finish(); !trouble.empty()) return "driver\n" + trouble;
    return outcome.Succeeded
               ? "ok"
               : std::to_string(outcome.ErrorNumber) + '\n' + outcome.Message + " in: " + outcome.FailingLine;
}

/// The COM server of fixtures/com_fixture.cpp.
class ComFixture {
public:
    ComFixture() { Export<void()>("RegisterFixtureClasses")(); }

    /// The objects that were made since the last call and are still alive.
    LONG TakeLeaks() {
        const LONG before = std::exchange(alive_, Export<LONG()>("CountFixtureObjects")());
        return alive_ - before;
    }

private:
    template <typename Function>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    const HMODULE module_ = LoadLibraryW(L"com_fixture.dll");
    LONG alive_ = 0;
};

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count != 2) return 2;
    // Scripts find zor.exe and the fixture programs through this.
    wchar_t program[MAX_PATH];
    const std::wstring self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    SetEnvironmentVariableW(L"ZOR_BIN", self.substr(0, self.rfind(L'\\') + 1).c_str());

    ComFixture server;
    const std::wstring list = Widen(ReadFileBytes(arguments[1]).value());
    for (size_t start = 0, end; (end = list.find(L'\n', start)) != list.npos; start = end + 1) {
        const std::wstring folder = list.substr(start, end - start);
        SetCurrentDirectoryW((folder + L"\\work").c_str());
        std::string status = RunCase(folder);
        if (const LONG leaks = server.TakeLeaks(); leaks > 0)
            status = "leak\n" + std::to_string(leaks) + " COM objects outlived the interpreter";
        SetCurrentDirectoryW(L"C:\\");
        Append(folder + L"\\status", Widen(status));
    }
    return 0;
}
