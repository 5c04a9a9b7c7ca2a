// Facts about the machine, its network and its memory, and the versions of the host and the engine.
#include "system/machine/system_info.h"

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "system/machine/messages.h"
#include "system/registry/registry.h"

namespace zor {
namespace {

constexpr char kKernel[] = "KERNEL32.DLL";

/// Scripts name a COMPUTER_NAME_FORMAT by adding this.
constexpr int32_t kNameFormatBase = 100;

std::optional<COMPUTER_NAME_FORMAT> NameFormat(int32_t number, COMPUTER_NAME_FORMAT lowest,
                                               COMPUTER_NAME_FORMAT highest) {
    if (number < kNameFormatBase + lowest || number > kNameFormatBase + highest) return std::nullopt;
    return static_cast<COMPUTER_NAME_FORMAT>(number - kNameFormatBase);
}

template <typename Char>
String<Char> DoComputerNameGet(InterpreterContext& context, int32_t number) {
    Char name[kMaxTextLength + 1] = {};
    DWORD size = std::size(name);
    bool found = false;
    if (Platform.IsWin2000OrLater && number != 0) {
        const auto format = NameFormat(number, ComputerNameNetBIOS, ComputerNamePhysicalDnsFullyQualified);
        if (!format) return context.Fail(Error::BadComputerNameFormat);
        auto* get = SystemFunction<BOOL WINAPI(COMPUTER_NAME_FORMAT, Char*, DWORD*)>(
            kKernel, ForChar<Char>("GetComputerNameExA", "GetComputerNameExW"));
        found = get && get(*format, name, &size);
    } else {
        found = ForChar<Char>(GetComputerNameA, GetComputerNameW)(name, &size);
    }
    if (!found) return context.Fail(Error::ComputerNameGetFailed);
    return name;
}

std::string DoWinSysInfo() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    char name[kMaxTextLength + 1] = "";
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    return Format("%s\t%u\t%lu\t%lu\t%lu\t%lu\t%lu\t%u\t%u", name, info.wProcessorArchitecture, info.dwPageSize,
                  static_cast<DWORD>(info.dwActiveProcessorMask), info.dwNumberOfProcessors, info.dwProcessorType,
                  info.dwAllocationGranularity, info.wProcessorLevel, info.wProcessorRevision);
}

/// Whether one of the instances below a network component of Windows 95 is a client.
bool IsNetworkClient(HKEY components, Text<char> name) {
    const OwnedKey component = OpenSubkey(components, name, KEY_READ);
    for (DWORD index = 0; const auto instance = component ? SubkeyName(component.get(), index) : std::nullopt;
         ++index) {
        if (EqualNoCase<char>(ReadRegistryText(component.get(), *instance, "Class", KEY_READ), "NetClient"))
            return true;
    }
    return false;
}

std::string DoNetInfo(InterpreterContext& context, int32_t request) {
    if (request == 0) return "WINNT";
    const char delimiter = context.Settings.FileListDelimiter;
    std::string list;
    if (Platform.IsWinNT) {
        list = ReadRegistryText(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\NetworkProvider\\Order",
                                "ProviderOrder", KEY_READ);
        std::ranges::replace(list, ',', delimiter);
    } else if (const OwnedKey components = OpenSubkey(HKEY_LOCAL_MACHINE, "Enum\\Network", KEY_READ)) {
        for (DWORD index = 0; const auto name = SubkeyName(components.get(), index); ++index) {
            if (IsNetworkClient(components.get(), *name)) list += *name + delimiter;
        }
    }
    if (!list.empty() && LastChar<char>(list) == delimiter) list.pop_back();
    // On the Windows 95 family a closing TAB goes too, whatever the delimiter is.
    if (Platform.IsWin9x && !list.empty() && LastChar<char>(list) == '\t') list.pop_back();
    return list;
}

MEMORYSTATUSEX MemoryStatus() {
    static auto* const getLarge = SystemFunction<decltype(GlobalMemoryStatusEx)>(kKernel, "GlobalMemoryStatusEx");
    MEMORYSTATUSEX large{};
    large.dwLength = sizeof large;
    if (Platform.IsWin2000OrLater && getLarge && getLarge(&large)) return large;

    MEMORYSTATUS plain{};
    plain.dwLength = sizeof plain;
    GlobalMemoryStatus(&plain);
    return {sizeof large,         plain.dwMemoryLoad,    plain.dwTotalPhys,
            plain.dwAvailPhys,    plain.dwTotalPageFile, plain.dwAvailPageFile,
            plain.dwTotalVirtual, plain.dwAvailVirtual,  0};
}

enum class Resource {
    FreeMemory,
    LargestBlock,
    SystemShare,
    GdiShare,
    UserShare,
    MemoryLoad = 10,
    TotalPhysical,
    FreePhysical,
    TotalPageFile,
    FreePageFile,
    TotalVirtual,
    FreeVirtual,
    FreeExtendedVirtual,
};

std::optional<uint64_t> FigureOf(Resource resource) {
    const MEMORYSTATUSEX status = MemoryStatus();
    switch (resource) {
        using enum Resource;
        case FreeMemory: return status.ullAvailPhys + status.ullAvailPageFile;
        case SystemShare:
        case GdiShare:
        case UserShare: return 100 - status.dwMemoryLoad;
        case MemoryLoad: return status.dwMemoryLoad;
        case TotalPhysical: return status.ullTotalPhys;
        case FreePhysical: return status.ullAvailPhys;
        case TotalPageFile: return status.ullTotalPageFile;
        case FreePageFile: return status.ullAvailPageFile;
        case TotalVirtual: return status.ullTotalVirtual;
        case LargestBlock:
        case FreeVirtual: return status.ullAvailVirtual;
        case FreeExtendedVirtual: return status.ullAvailExtendedVirtual;
    }
    return std::nullopt;
}

Value DoWinResources(InterpreterContext& context, Resource resource, std::optional<int32_t> format) {
    constexpr int32_t kLargeAsText = 1;
    const auto figure = FigureOf(resource);
    if (!figure) return context.Fail(Error::BadWinResourcesRequest);
    if (*figure <= INT32_MAX) return Value(context, static_cast<int32_t>(*figure));

    Value large(context);
    large.SetFloat(static_cast<double>(*figure));
    if (format == kLargeAsText) large.SetText(IntToText(static_cast<int64_t>(*figure)));
    return large;
}

void DoVersion(Call& call) {
    constexpr auto kHostVersionFunction = static_cast<Token>(1001);
    CallExtenderFunction(call.Context, kHostVersionFunction, call.Result, kNoTexts);
}

std::string DoVersionDll() {
    return LoadText(Label::EngineVersion);
}

}  // namespace

template <typename Char>
bool DoComputerNameSet(InterpreterContext& context, Text<Char> name, int32_t number) {
    if (name.empty()) return false;
    if (!FitsLimit(name, kMaxDnsName)) return context.Fail(Error::ComputerNameSetFailed);
    bool changed = false;
    if (Platform.IsWin2000OrLater) {
        const auto format = number == 0
                                ? ComputerNamePhysicalDnsHostname
                                : NameFormat(number, ComputerNamePhysicalNetBIOS, ComputerNamePhysicalDnsDomain);
        if (!format) return context.Fail(Error::BadComputerNameFormat);
        auto* set = SystemFunction<BOOL WINAPI(COMPUTER_NAME_FORMAT, const Char*)>(
            kKernel, ForChar<Char>("SetComputerNameExA", "SetComputerNameExW"));
        changed = set && set(*format, name.c_str());
    } else {
        changed = ForChar<Char>(SetComputerNameA, SetComputerNameW)(name.c_str());
    }
    if (!changed) return context.Fail(Error::ComputerNameSetFailed);
    return true;
}
template bool DoComputerNameSet(InterpreterContext&, Text<char>, int32_t);

int32_t SetWow64Redirection(std::string_view operation, int32_t state) {
    constexpr int32_t kFailed = -1;
    if (!Platform.IsWow64) return kFailed;
    if (EqualNoCase(operation, "Disable")) {
        auto* disable = SystemFunction<BOOL WINAPI(void**)>(kKernel, "Wow64DisableWow64FsRedirection");
        void* previous = nullptr;
        return disable && disable(&previous) ? HandleToInt(previous) : kFailed;
    }
    auto* revert = SystemFunction<BOOL WINAPI(void*)>(kKernel, "Wow64RevertWow64FsRedirection");
    return EqualNoCase(operation, "Revert") && revert && revert(IntToHandle<void*>(state)) ? 1 : kFailed;
}

BUILTIN(ComputerNameGet, Quiet(ByPlatform<TWINS(DoComputerNameGet)>));
BUILTIN(ComputerNameSet, Quiet(ByPlatform<TWINS(DoComputerNameSet)>));
BUILTIN(NetInfo, Quiet(Bind<DoNetInfo>));
BUILTIN(Version, Raw(DoVersion));
BUILTIN(VersionDll, Quiet(Bind<DoVersionDll>));
BUILTIN(WinResources, Quiet(Bind<DoWinResources>));
BUILTIN(WinSysInfo, Quiet(Bind<DoWinSysInfo>));

}  // namespace zor
