#include "dialogs/web_page.h"

#include "engine/pump.h"

namespace zor {
namespace {

std::string ClassValue(Text<char> key) {
    char value[MAX_PATH + 1] = "";
    LONG size = MAX_PATH;
    return RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) == ERROR_SUCCESS ? value : "";
}

std::string OpenCommandOf(const std::string& className) {
    return className.empty() ? "" : ClassValue(className + "\\shell\\open\\command");
}

std::string ProgramOf(std::string_view command) {
    const bool quoted = command.starts_with('"');
    command.remove_prefix(quoted);
    return std::string(command.substr(0, command.find(quoted ? '"' : ' ')));
}

bool ShellOpens(HWND parent, Text<char> file, const char* parameters) {
    constexpr INT_PTR kLastFailureCode = 32;
    return reinterpret_cast<INT_PTR>(ShellExecuteA(parent, nullptr, file.c_str(), parameters, nullptr, SW_SHOW)) >
           kLastFailureCode;
}

std::string ScratchFolder() {
    char folder[MAX_PATH] = "";
    for (const char* variable : {"TMP", "TEMP", "HOMEPATH"}) {
        if (!folder[0]) GetEnvironmentVariableA(variable, folder, MAX_PATH);
    }
    if (!folder[0]) GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + (LastChar<char>(folder) == '\\' ? "" : "\\");
}

bool WriteShortcut(const std::string& path, Text<char> address) {
    const std::string content = "[InternetShortcut]\r\nURL=" + address.str();
    const OwnedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
           written == content.size();
}

/// The shortcut has to stay until the program that reads it has ended.
bool OpenThroughShortcut(InterpreterContext& context, Text<char> address) {
    const std::string path = ScratchFolder() + "$BKRTEMP.URL";
    const ScopeExit remove([&] { DeleteFileA(path.c_str()); });
    if (!WriteShortcut(path, address)) return false;

    SHELLEXECUTEINFOA request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    request.hwnd = context.Host.HostWindow;
    request.lpFile = path.c_str();
    const OwnedHandle process(ShellExecuteExA(&request) ? request.hProcess : nullptr);
    if (!process) return false;

    if (context.Settings.InputIdleWait != 0) WaitForInputIdle(process.get(), context.Settings.InputIdleWait);
    WaitWithPump(context, process.get(), INFINITE);
    return true;
}

}  // namespace

std::optional<std::string> FindBrowserCommand() {
    if (!OpenCommandOf("InternetShortcut").empty()) return "";
    for (const std::string& className : {std::string("http"), ClassValue(".htm"), std::string(".htm")}) {
        if (const std::string command = OpenCommandOf(className); !command.empty()) return ProgramOf(command);
    }
    char command[MAX_PATH];
    if (GetProfileStringA("Extensions", "htm", "", command, MAX_PATH) == 0) return std::nullopt;
    return ProgramOf(command);
}

bool OpenWebPage(InterpreterContext& context, Text<char> browser, Text<char> address) {
    if (address.empty()) return false;
    const HWND parent = context.Host.HostWindow;
    return ShellOpens(parent, address, nullptr) || (!browser.empty() && ShellOpens(parent, browser, address.c_str())) ||
           OpenThroughShortcut(context, address);
}

}  // namespace zor
