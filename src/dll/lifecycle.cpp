// The exports that prepare an interpreter, run scripts in it and tear it down.
#include <atomic>

#include "base/paths.h"
#include "base/random.h"
#include "dialogs/engine/window.h"
#include "dialogs/forms/classes.h"
#include "engine/functions.h"
#include "engine/pump.h"
#include "engine/run.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/texts.h"
#include "interaction/foreground.h"
#include "native/dll_load.h"
#include "native/extenders.h"
#include "system/media/mci.h"
#include "system/windows/placement.h"

namespace zor {

namespace {

constexpr size_t kLongestHostName = 19;

std::string HostName(const void* text) {
    return std::string(Cut(Text<char>(static_cast<const char*>(text)), kLongestHostName));
}

uint32_t CheckInterface(uintptr_t version) {
    if ((version & 0xFF00) == ZOR_INTERFACE_VERSION) return ZOR_INTERFACE_ACKNOWLEDGED;
    MessageBoxA(GetFocus(), "Version Interface Incompatible", "DLL mismatch", MB_SETFOREGROUND);
    return 0;
}

/// Only the first call tries, whatever comes of it.
bool RegisterWindowClasses() {
    static bool tried = false;
    if (std::exchange(tried, true)) return true;
    return RegisterNotifyWindowClass() && RegisterDialogBoxClass() && RegisterOldDialogClass() && RegisterDialogClass();
}

void RestoreStartValues(InterpreterContext& context) {
    InterpreterSettings fresh;
    fresh.DefaultWindowRectBottom = context.Settings.DefaultWindowRectBottom;
    fresh.SoundsEnabled = ReadRegSettingInt("MAIN", "Sounds", 0) != 0;
    fresh.PrettyDialogs = ReadRegSettingInt("MAIN", "PrettyDialogs", 1) != 0;
    context.Settings = std::move(fresh);
    context.Scope = {};
    context.Errors = {};
    context.Host.HookBits = 0;
    context.Host.Options = HostBinding().Options;
    context.Host.ShowsDialogs = 0;
    context.Run.CurrentScriptFile.clear();
    context.Run.CurrentCursor = LoadCursorA(nullptr, IDC_ARROW);
    for (const auto& [key, state] : context.Subsystems) state->Restart();
}

uint32_t Initialise(HGLOBAL handle, uintptr_t hostModule, const void* productName) {
    const LockedGlobal<InterpreterContext> block(handle);
    if (block.size() == 0) return 0;
    InitPlatform();
    InterpreterContext& context = LockedContext(handle) ? *block.get() : *std::construct_at(block.get());

    RestoreStartValues(context);
    context.Host.ContextHandle = handle;
    context.Host.Module = reinterpret_cast<HINSTANCE>(hostModule);
    context.Host.ProductName = HostName(productName);
    SeedRandomNumbers();
    BuildScrambleTable();
    if (!RegisterWindowClasses()) return 0;
    PumpMessages(context);
    return ZOR_INITIALISED;
}

void ReleaseTables(InterpreterContext& context) {
    if (!context.VarFrames.empty()) context.VarFrames[0]->Clear(context);
    context.Variables = nullptr;
    context.OpenTables = 0;
    context.VarFrames.clear();
    context.FrameBlocks.clear();
}

bool BindTable(InterpreterContext& context, HWND window, HGLOBAL block, size_t records, const void* section,
               const void* file) {
    if (context.ActiveRuns > 0) return false;
    context.Host.Section = HostName(section);
    context.Host.SettingsFile = HostName(file);
    context.Settings.Decimals = kAutomaticDecimals;
    SetHostWindow(context, window);

    ReleaseTables(context);
    auto table = std::make_unique<VariableTable>(0, block, records);
    if (!table->IsOpen()) return false;
    table->Serial = context.TableSerialCounter++;
    table->Tick = GetTickCount();
    context.Variables = context.VarFrames.emplace_back(std::move(table)).get();
    context.OpenTables = 1;

    context.Settings.DefaultWindowRectBottom = MeasureDefaultWindowBottom(context);
    PumpMessages(context);
    return true;
}

void ReportHeapFault(InterpreterContext& context, VHeap::Fault fault, DWORD code) {
    const bool damaged = fault != VHeap::Fault::CommitFailed;
    const MessageId where = fault == VHeap::Fault::TagBeforeBlock ? Label::HeapTagBefore : Label::HeapTagAfter;
    MessageBoxOrLog(context, GetFocus(), damaged ? LoadText(where) : IntToText(code),
                    damaged ? LoadText(Label::HeapErrorCaption) : "VMalloc error - VirtualAlloc failed",
                    MB_SETFOREGROUND);
}

bool BindHeap(InterpreterContext& context, uintptr_t base, uintptr_t size, const void* record) {
    if (context.ActiveRuns > 0) return false;
    if (context.Variables) context.Variables->Clear(context);  // their texts lie in the old heap

    auto* info = static_cast<ZorHeapInfo*>(const_cast<void*>(record));
    context.Heap.OnFault = [&context](VHeap::Fault fault, DWORD code) { ReportHeapFault(context, fault, code); };
    if (!context.Heap.Init(reinterpret_cast<void*>(base), static_cast<uint32_t>(size),
                           info && info->InUse ? info : nullptr))
        return false;
    PumpMessages(context);
    PublishDriveDirectory<char>();
    return true;
}

/// Leaves the block zero-filled, as the host gave it.
bool TearDown(InterpreterContext& context, const void* callback) {
    constexpr int kFinalPumps = 5;
    if (context.ActiveRuns > 0) return false;
    context.Host.Callback = reinterpret_cast<ZorEntry*>(const_cast<void*>(callback));
    context.Host.Keywords = {};
    DropUdfs(context);  // so that no event runs script code from here on

    FreeLoadedLibraries(context);
    ShutdownExtenders(context);
    if (context.Variables) context.Variables->Clear(context);
    UnloadExtenders(context);
    AllowUserInput(context, true);
    for (int pump = 0; pump < kFinalPumps; ++pump) PumpMessages(context);

    while (!context.Subsystems.empty()) {
        const auto state = std::move(context.Subsystems.back().second);
        context.Subsystems.pop_back();
    }
    ReleaseTables(context);
    std::destroy_at(&context);
    SecureZeroMemory(&context, sizeof context);
    return true;
}

uint32_t Perform(HWND window, HGLOBAL handle, uintptr_t value, int16_t operation, uintptr_t number, const void* text6,
                 const void* text7) {
    if (operation == ZOR_OP_CHECK_INTERFACE) return CheckInterface(value);
    if (operation == ZOR_OP_INITIALISE) return Initialise(handle, number, text6);

    const LockedContext context(handle);
    if (!context) return operation == ZOR_OP_TEAR_DOWN && LockedGlobal<char>(handle);
    switch (operation) {
        case ZOR_OP_BIND_TABLE:
            return BindTable(*context, window, reinterpret_cast<HGLOBAL>(value), number, text6, text7);
        case ZOR_OP_BIND_HEAP: return BindHeap(*context, value, number, text7);
        case ZOR_OP_TEAR_DOWN: return TearDown(*context, text7);
        default: return 0;
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) {
    return TRUE;
}

/// One call at a time: another thread waits its turn, and a call from inside a call is refused.
extern "C" uint32_t __cdecl DoDaDllInit(HWND window, HGLOBAL context, uintptr_t value, int16_t operation,
                                        uintptr_t number, const void* text6, const void* text7) {
    constexpr DWORD kRetryInterval = 50;
    static std::atomic<DWORD> busyThread = 0;
    if (busyThread == GetCurrentThreadId()) return 0;
    for (DWORD none = 0; !busyThread.compare_exchange_strong(none, GetCurrentThreadId()); none = 0)
        Sleep(kRetryInterval);
    const ScopeExit leave([] { busyThread = 0; });

    try {
        return Perform(window, context, value, operation, number, text6, text7);
    } catch (const std::exception&) {
        return 0;
    }
}

extern "C" uint32_t __cdecl ProcessDaBatBuffer(HWND window, HGLOBAL handle, HGLOBAL script, ZorEntry* callback,
                                               const KeywordRecord* keywords) {
    const LockedContext context(handle);
    return context && Guarded(*context, [&] { return RunHostScript(*context, window, script, callback, keywords); });
}

}  // namespace zor
