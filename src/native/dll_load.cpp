#include "native/dll_load.h"

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "native/messages.h"

namespace zor {
namespace {

constexpr char kHandleMark = '?';

struct LoadedLibraries : SubsystemState {
    std::array<OwnedModule, 10> DllLoadTable;
};

/// The entry that holds `module`; for null, a free one.
OwnedModule* FindEntry(InterpreterContext& context, HMODULE module) {
    auto& table = context.State<LoadedLibraries>().DllLoadTable;
    const auto entry = std::ranges::find(table, module, &OwnedModule::get);
    return entry == table.end() ? nullptr : &*entry;
}

std::string DoDllLoad(InterpreterContext& context, Text<char> file) {
    OwnedModule* entry = FindEntry(context, nullptr);
    if (!entry) return context.Fail(Error::TooManyDllLoads);
    // The system answers a longer name with a code other than "not found", if it answers safely at all.
    if (!FitsLimit(file, kMaxPath)) return context.Fail(Error::DllNotLoadable);
    auto [module, error] = LoadQuietly(file);
    if (!module) {
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_DLL_NOT_FOUND;
        return context.Fail(missing ? Error::DllNotFound : Error::DllNotLoadable);
    }
    *entry = std::move(module);
    return kHandleMark + IntToText(reinterpret_cast<intptr_t>(entry->get()));
}

void DoDllFree(InterpreterContext& context, Text<char> handle) {
    const HMODULE module = ModuleOfHandleText(handle).value_or(nullptr);
    OwnedModule* entry = module ? FindEntry(context, module) : nullptr;
    if (!entry) return void(context.Fail(Error::BadDllHandle));
    entry->reset();
}

}  // namespace

std::optional<HMODULE> ModuleOfHandleText(std::string_view text) {
    if (!text.starts_with(kHandleMark)) return std::nullopt;
    text = TrimLeft(text.substr(1));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const uint64_t number = DecimalToInt64(text);
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(negative ? 0 - number : number));
}

LoadOutcome LoadQuietly(Text<char> file) {
    const ScopeExit restore([mode = SetErrorMode(SEM_NOOPENFILEERRORBOX)] { SetErrorMode(mode); });
    OwnedModule module(LoadLibraryA(file.c_str()));
    return {std::move(module), GetLastError()};
}

void FreeLoadedLibraries(InterpreterContext& context) {
    for (OwnedModule& module : context.State<LoadedLibraries>().DllLoadTable) module.reset();
}

BUILTIN(DllFree, Bind<DoDllFree>);
BUILTIN(DllLoad, Bind<DoDllLoad>);

}  // namespace zor
