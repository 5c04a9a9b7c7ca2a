#include "system/windows/process_list.h"

#include <tlhelp32.h>
#include <wtsapi32.h>

#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/errors.h"
#include "system/launch/same_program.h"
#include "system/windows/lookup.h"
#include "system/windows/performance_data.h"

namespace zor {
namespace {

std::nullopt_t Failed(InterpreterContext& context, std::string_view step, DWORD code = GetLastError()) {
    RecordApiError(context, code, step, false);
    return std::nullopt;
}

// Toolhelp, which Windows NT 4 lacks.

template <typename Entry>
using SnapshotStep = BOOL WINAPI(HANDLE, Entry*);

/// The entries of a snapshot, read with the functions of those names; nothing when there is no snapshot.
template <typename Entry>
std::optional<std::vector<Entry>> TakeSnapshot(DWORD kind, DWORD process, const char* firstName, const char* nextName) {
    const auto create = SystemFunction<decltype(CreateToolhelp32Snapshot)>("KERNEL32.DLL", "CreateToolhelp32Snapshot");
    const auto first = SystemFunction<SnapshotStep<Entry>>("KERNEL32.DLL", firstName);
    const auto next = SystemFunction<SnapshotStep<Entry>>("KERNEL32.DLL", nextName);
    const OwnedHandle snapshot(create && first && next ? create(kind, process) : nullptr);
    if (!snapshot) return std::nullopt;

    std::vector<Entry> entries;
    Entry entry{};
    for (auto step = first; entry.dwSize = sizeof entry, step(snapshot.get(), &entry); step = next)
        entries.push_back(entry);
    return entries;
}

// Windows 95, 98 and Me.

std::optional<std::vector<PROCESSENTRY32>> ListProcesses9x(InterpreterContext& context) {
    auto processes = TakeSnapshot<PROCESSENTRY32>(TH32CS_SNAPPROCESS, 0, "Process32First", "Process32Next");
    if (!processes)
        return Failed(context,
                      GetLastError() == ERROR_PROC_NOT_FOUND ? "GetProcAddress" : "CreateToolhelp32Snapshot (1)");
    if (processes->empty()) return Failed(context, "Process32First");
    return processes;
}

/// The module that is a process's program; one with empty names when the process has just ended.
std::optional<MODULEENTRY32> ProgramModule(InterpreterContext& context, const PROCESSENTRY32& process) {
    const auto modules =
        TakeSnapshot<MODULEENTRY32>(TH32CS_SNAPMODULE, process.th32ProcessID, "Module32First", "Module32Next");
    if (!modules) {
        const DWORD code = GetLastError();
        if (IsProcessRunning(process.th32ProcessID)) return Failed(context, "CreateToolhelp32Snapshot (2)", code);
        return MODULEENTRY32{};
    }
    for (const MODULEENTRY32& module : *modules) {
        // Wine has no module ids.
        if (process.th32ModuleID != 0 ? module.th32ModuleID == process.th32ModuleID
                                      : EqualNoCase<char>(module.szModule, process.szExeFile))
            return module;
    }
    return MODULEENTRY32{};
}

std::optional<DWORD> FindProcess9x(InterpreterContext& context, Text<char> program) {
    const auto processes = ListProcesses9x(context);
    if (!processes) return std::nullopt;
    for (const PROCESSENTRY32& process : *processes) {
        const auto module = ProgramModule(context, process);
        if (!module) return std::nullopt;
        if (*module->szModule == 0) continue;
        if (EqualNoCase<char>(module->szModule, program) || IsSameProgramPath<char>(program, module->szExePath))
            return process.th32ProcessID;
    }
    return 0;
}

std::string ProgramOfProcess9x(InterpreterContext& context, DWORD id) {
    for (const PROCESSENTRY32& process : ListProcesses9x(context).value_or(std::vector<PROCESSENTRY32>())) {
        if (process.th32ProcessID != id) continue;
        const MODULEENTRY32 module = ProgramModule(context, process).value_or(MODULEENTRY32{});
        return std::string(EqualNoCase<char>(module.szModule, "KERNEL32.DLL") ? k16BitProgram : module.szExePath);
    }
    return {};
}

// The NT family.

/// Looked up at the first search, because the list of names is long.
struct ProcessCounters : SubsystemState {
    std::string ProcessCounterIndex, ProcessIdCounterIndex;

    ProcessCounters() {
        const std::string names = ReadPerfCounterNames();
        ProcessCounterIndex = FindPerfCounterIndex(names, "Process");
        ProcessIdCounterIndex = FindPerfCounterIndex(names, "ID Process");
    }
};

using NamedProcesses = std::optional<std::vector<NamedProcess>>;

/// For systems whose counters are missing or switched off. `trouble` is noted if this fails too.
NamedProcesses ListWithoutCounters(InterpreterContext& context, std::string_view trouble, DWORD code = 0) {
    constexpr std::wstring_view kExtension = L".exe";
    const auto entries = TakeSnapshot<PROCESSENTRY32W>(TH32CS_SNAPPROCESS, 0, "Process32FirstW", "Process32NextW");
    if (!entries) return Failed(context, trouble, code);

    std::vector<NamedProcess> processes;
    for (const PROCESSENTRY32W& entry : *entries) {
        std::wstring name = entry.szExeFile;
        if (LowerCased(name).ends_with(kExtension)) name.resize(name.size() - kExtension.size());
        processes.push_back({std::move(name), entry.th32ProcessID});
    }
    return processes;
}

NamedProcesses ListProcessesNT(InterpreterContext& context) {
    const auto& counters = context.State<ProcessCounters>();
    if (counters.ProcessCounterIndex.empty()) return ListWithoutCounters(context, "GetMyCounterIndex (1)");
    if (counters.ProcessIdCounterIndex.empty()) return ListWithoutCounters(context, "GetMyCounterIndex (2)");

    std::vector<BYTE> data;
    if (const LSTATUS status = ReadPerformanceData(counters.ProcessCounterIndex, data); status != ERROR_SUCCESS)
        return ListWithoutCounters(context, "RegQueryValueEx", status);
    auto processes = ProcessesInPerformanceData(data, TextToInt<char>(counters.ProcessIdCounterIndex));
    return processes ? processes : ListWithoutCounters(context, "'Performance counter not found'");
}

/// Asks Terminal Services; nothing when they cannot tell.
std::optional<DWORD> FindInCurrentSession(std::wstring_view name, std::wstring_view extension) {
    constexpr char kLibrary[] = "WTSAPI32.DLL";
    const auto list = SystemFunction<decltype(WTSEnumerateProcessesW)>(kLibrary, "WTSEnumerateProcessesW");
    const auto query = SystemFunction<decltype(WTSQuerySessionInformationW)>(kLibrary, "WTSQuerySessionInformationW");
    const auto release = SystemFunction<decltype(WTSFreeMemory)>(kLibrary, "WTSFreeMemory");
    if (!list || !query || !release) return std::nullopt;

    wchar_t* answer = nullptr;
    DWORD size = 0;
    if (!query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSSessionId, &answer, &size)) return std::nullopt;
    const ScopeExit releaseAnswer([&] { release(answer); });
    if (size < sizeof(DWORD)) return std::nullopt;
    const DWORD session = *reinterpret_cast<const DWORD*>(answer);

    WTS_PROCESS_INFOW* processes = nullptr;
    DWORD count = 0;
    if (!list(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count)) return std::nullopt;
    const ScopeExit releaseProcesses([&] { release(processes); });
    for (const WTS_PROCESS_INFOW& process : std::span(processes, count)) {
        const auto parts = SplitPath<wchar_t>(Text<wchar_t>(process.pProcessName));
        if (process.SessionId == session && EqualNoCase<wchar_t>(parts.Base, name) &&
            (extension.empty() || EqualNoCase<wchar_t>(parts.Extension, extension)))
            return process.ProcessId;
    }
    return 0;
}

std::optional<DWORD> FindProcessNT(InterpreterContext& context, std::wstring_view program, bool currentSessionOnly) {
    const auto parts = SplitPath<wchar_t>(program);
    if (parts.Base.empty()) return Failed(context, "'Invalid application name'", 0);
    if (currentSessionOnly) {
        if (const auto id = FindInCurrentSession(parts.Base, parts.Extension)) return id;
    }

    const auto processes = ListProcessesNT(context);
    if (!processes) return std::nullopt;
    const std::wstring fileName = std::wstring(parts.Base).append(L".").append(parts.Extension);
    for (const auto& [name, id] : *processes) {
        if (EqualNoCase<wchar_t>(name, parts.Base) || EqualNoCase<wchar_t>(name, fileName)) return id;
    }
    return 0;
}

std::wstring ProgramOfProcessNT(InterpreterContext& context, DWORD process) {
    for (const auto& [name, id] : ListProcessesNT(context).value_or(std::vector<NamedProcess>())) {
        if (id == process) return EqualNoCase<wchar_t>(name, L"ntvdm") ? ToWide(k16BitProgram) : name;
    }
    return {};
}

constexpr std::string_view kUnsupportedPlatform = "'Unsupported platform'";

}  // namespace

template <typename Char>
std::optional<DWORD> FindProcess(InterpreterContext& context, Text<Char> program, bool currentSessionOnly) {
    if (!FitsLimit(program, kMaxPath)) return 0;  // no program has a longer path, and the system is not asked
    if (Platform.IsWin9x) return FindProcess9x(context, Convert<char>(program));
    if (Platform.IsWinNT) return FindProcessNT(context, Convert<wchar_t>(program), currentSessionOnly);
    return Failed(context, kUnsupportedPlatform, 0);
}

template <typename Char>
String<Char> GetWindowExeName(InterpreterContext& context, HWND window) {
    if (window && window == context.Host.MainWindow) {
        Char path[MAX_PATH];
        const DWORD length = ForChar<Char>(GetModuleFileNameA, GetModuleFileNameW)(nullptr, path, MAX_PATH);
        if (length > 0) return String<Char>(UpToTerminator(path, length));
    }

    const DWORD process = ProcessOfWindow(window);
    if (process == 0) {
        Failed(context, IsWindow(window) ? "GetWindowThreadProcessId" : "IsWindow", ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    if (Platform.IsWin9x) return Convert<Char, char>(ProgramOfProcess9x(context, process));
    if (Platform.IsWinNT) return Convert<Char, wchar_t>(ProgramOfProcessNT(context, process));
    Failed(context, kUnsupportedPlatform, 0);
    return {};
}

template std::optional<DWORD> FindProcess(InterpreterContext&, Text<char>, bool);
template std::optional<DWORD> FindProcess(InterpreterContext&, Text<wchar_t>, bool);
template std::string GetWindowExeName<char>(InterpreterContext&, HWND);
template std::wstring GetWindowExeName<wchar_t>(InterpreterContext&, HWND);

bool IsProcessRunning(DWORD id) {
    const OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    // A process that we may not open is there all the same.
    return process ? WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT : GetLastError() == ERROR_ACCESS_DENIED;
}

bool IsWindowOf64BitProgram(HWND window) {
    if (!Platform.IsWow64) return false;
    const auto getPath =
        SystemFunction<DWORD WINAPI(HANDLE, HMODULE, char*, DWORD)>("PSAPI.DLL", "GetModuleFileNameExA");
    const OwnedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ProcessOfWindow(window)));
    char path[MAX_PATH];
    return getPath && process && getPath(process.get(), nullptr, path, MAX_PATH) == 0 &&
           GetLastError() == ERROR_PARTIAL_COPY;
}

}  // namespace zor
