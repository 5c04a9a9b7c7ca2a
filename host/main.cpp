// zor.exe, the console host: runs one script and reports how it ended.
#include "interpreter.h"

namespace zorhost {
namespace {

enum ExitStatus { kSuccess, kScriptFailed, kBadUsage };

/// Writes a line: as it is to a console, as UTF-8 to a file or a pipe.
void PrintLine(DWORD stream, std::wstring_view text) {
    const HANDLE output = GetStdHandle(stream);
    const std::wstring line = std::wstring(text) + L"\r\n";
    DWORD written = 0;
    if (WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return;
    const std::string bytes = Narrow(line, CP_UTF8);
    WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

ExitStatus Complain(ExitStatus status, const std::wstring& message) {
    PrintLine(STD_ERROR_HANDLE, message);
    return status;
}

std::wstring FullPath(const wchar_t* name) {
    std::wstring path(GetFullPathNameW(name, 0, nullptr, nullptr), L'\0');
    path.resize(GetFullPathNameW(name, static_cast<DWORD>(path.size()), path.data(), nullptr));
    return path;
}

/// Each line of the error's details below the failing line, indented as that is. The engine puts an empty line
/// and a line of a no-break space around its separators, which a console does without.
std::wstring DetailLines(std::string_view details) {
    std::wstring lines;
    for (size_t start = 0, end; start < details.size(); start = end + 1) {
        end = std::min(details.find('\n', start), details.size());
        const std::string_view line = details.substr(start, end - start);
        if (line.find_first_not_of(" \t\r\xA0") != std::string_view::npos) lines += L"\r\n    " + Widen(line);
    }
    return lines;
}

ExitStatus Main(std::vector<const wchar_t*> arguments) {
    Interpreter::Options options;
    options.Dialogs = !arguments.empty() && std::wstring_view(arguments[0]) == L"--dialogs";
    if (options.Dialogs) arguments.erase(arguments.begin());
    if (arguments.empty() || std::wstring_view(arguments[0]).starts_with(L"--")) {
        return Complain(kBadUsage, L"usage: zor [--dialogs] SCRIPT [ARG...]");
    }

    const std::wstring path = FullPath(arguments[0]);
    const auto script = ReadFileBytes(arguments[0]);
    if (!script) return Complain(kBadUsage, L"zor: cannot read " + path);
    const auto interpreter =
        Interpreter::Create([](std::wstring_view text) { PrintLine(STD_OUTPUT_HANDLE, text); }, options);
    if (!interpreter) return Complain(kScriptFailed, L"zor: cannot start QRCORE32.dll");

    interpreter->SetParameters(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));

    const Outcome outcome = interpreter->Run(*script, Narrow(path));
    if (outcome.Succeeded) return kSuccess;
    const std::wstring where = outcome.LineNumber ? path + L'(' + std::to_wstring(outcome.LineNumber) + L')' : path;
    return Complain(kScriptFailed, where + L": error " + Widen(outcome.Message) +
                                       (outcome.FailingLine.empty() ? L"" : L"\r\n    " + Widen(outcome.FailingLine)) +
                                       DetailLines(outcome.Details));
}

}  // namespace
}  // namespace zorhost

int wmain(int count, wchar_t** arguments) {
    return zorhost::Main({arguments + 1, arguments + count});
}
