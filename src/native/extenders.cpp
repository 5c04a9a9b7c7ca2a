// AddExtender, and the end of the extenders that it loaded.
#include "native/extenders.h"

#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/array.h"
#include "engine/builtin.h"
#include "engine/texts.h"
#include "native/data_services.h"
#include "native/dll_load.h"
#include "native/services.h"

namespace zor {
namespace {

using enum ExtenderInterface;

void ShowWarning(InterpreterContext& context, HWND owner, const std::string& text, MessageId caption) {
    MessageBoxOrLog(context, owner, text, LoadText(caption), MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

/// The slot that holds `module`; for null, a free one.
ExtenderSlot* FindSlot(InterpreterContext& context, HMODULE module) {
    auto& slots = context.State<ExtenderState>().Slots;
    const auto slot = std::ranges::find(slots, module, [](const ExtenderSlot& each) { return each.Module.get(); });
    return slot == slots.end() ? nullptr : &*slot;
}

bool RequireRoom(InterpreterContext& context) {
    if (!FindSlot(context, nullptr)) return context.Fail(Error::TooManyExtenders);
    return context.ExtenderFunctions.size() < kMaxExtenderFunctions || context.Fail(Error::ExtenderTableFull);
}

bool MeansFileMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_MOD_NOT_FOUND || error == ERROR_DLL_NOT_FOUND;
}

std::string ExplainLoadError(DWORD error) {
    if (MeansFileMissing(error)) return LoadText(Label::ExtenderNeedsOtherDlls);
    switch (error) {
        case ERROR_GEN_FAILURE: return LoadText(Label::ExtenderForOtherWindows);
        case ERROR_PROC_NOT_FOUND: return LoadText(Label::ExtenderImportMissing);
        case ERROR_BAD_EXE_FORMAT: return LoadText(Label::ExtenderInvalid);
        case ERROR_DLL_INIT_FAILED: return LoadText(Label::ExtenderStartFailed);
        default: return LoadText(Label::WindowsErrorCode) + ' ' + IntToText(error);
    }
}

OwnedModule Load(InterpreterContext& context, Text<char> file) {
    auto [module, error] = LoadQuietly(file);
    if (module) return std::move(module);
    if (MeansFileMissing(error) && !FileExists(file)) return context.Fail(Error::ExtenderNotFound);
    ShowWarning(context, context.Host.HostWindow, ExplainLoadError(error), Label::ExtenderLoadCaption);
    return context.Fail(Error::ExtenderLoadFailed);
}

std::string PathOf(HMODULE module) {
    char path[MAX_PATH];
    return std::string(path, GetModuleFileNameA(module, path, MAX_PATH));
}

struct Identity {
    int32_t Version = 0;
    ExtenderInterface Interface = V1;
};

Identity Query(HMODULE module) {
    constexpr int32_t kWideOffset = static_cast<int32_t>(Wide) - static_cast<int32_t>(V5);
    ZorQuery* const wide = FindFunction<ZorQuery>(module, ZOR_QUERY_NAME_W);
    ZorQuery* const query = wide ? wide : FindFunction<ZorQuery>(module, ZOR_QUERY_NAME);
    if (!query) return {};

    wchar_t description[kMaxTextLength + 1] = {};  // serves either character type
    ExtenderInterface offered[] = {V1, V2, V3, V4, V5};
    const int32_t version = query(ZOR_QUERY_VERSION, description, kMaxTextLength);
    const uint32_t chosen = query(ZOR_QUERY_INTERFACE, offered, std::size(offered));
    return {version, static_cast<ExtenderInterface>(chosen + (wide ? kWideOffset : 0))};
}

/// Old releases of a few extenders, which do not work with this engine.
bool IsOutdated(InterpreterContext& context, HMODULE module, ExtenderInterface interfaceCode) {
    constexpr UINT kTitleString = 1000;
    constexpr int32_t kFirstUsableVersion = 20033;
    char title[MAX_PATH] = "";
    if (interfaceCode == V1) LoadStringA(module, kTitleString, title, MAX_PATH);
    if (EqualNoCase<char>(title, "ZOR ODBC Extender")) return true;

    const std::string path = PathOf(module);
    const std::string_view name = SplitPath<char>(path).Base;
    return EqualNoCase(name, "BKRnt32i") || EqualNoCase(name, "BKctl32i") ||
           (EqualNoCase(name, "BKctl34i") && TextToInt<char>(FileVersionText(context, path)) < kFirstUsableVersion);
}

bool Accept(InterpreterContext& context, HMODULE module, Identity identity, int32_t requiredVersion) {
    const ExtenderInterface code = identity.Interface;
    if (identity.Version < requiredVersion) return context.Fail(Error::ExtenderBelowRequired);
    if (IsOutdated(context, module, code)) return context.Fail(Error::ExtenderOutdated);
    if ((code < V1 || code > V5) && code != Wide) return context.Fail(Error::UnsupportedExtender);
    return FindEntryPoint(module, code) || context.Fail(Error::NotAnExtender);
}

/// Sends one of the requests that are no function call to an extender of interface 2 or later.
int32_t Request(InterpreterContext& context, HWND window, ExtenderSlot& slot, ZorEntryRequest request, void* buffer,
                int32_t number) {
    auto* entry = reinterpret_cast<ZorEntry*>(FindEntryPoint(slot.Module.get(), slot.Interface));
    ExtenderServices services = MakeExtenderServices(context);
    return entry(window, context.Host.Module, ZOR_EXTENDER_MAGIC, request, nullptr, &services, &slot.Instance,
                 static_cast<ExtArgRecord*>(buffer), number, nullptr);
}

int32_t RequestV1(InterpreterContext& context, HWND window, ExtenderSlot& slot, ZorEntryRequest request,
                  std::array<const void*, 4> values) {
    auto* entry = reinterpret_cast<ZorEntryV1*>(FindEntryPoint(slot.Module.get(), V1));
    const auto text = [&](size_t index) { return static_cast<const char*>(values[index]); };
    return entry(window, context.Host.Module, ZOR_EXTENDER_MAGIC, request, nullptr, nullptr, &slot.Instance, text(0),
                 text(1), text(2), text(3), "");
}

/// An extender that refuses is unloaded.
template <typename Char>
bool Initialise(InterpreterContext& context, ExtenderSlot& slot) {
    constexpr int32_t kMessageSize = 256;
    Char buffer[kMessageSize] = {};
    if (Request(context, context.Host.HostWindow, slot, ZOR_INITIALISE, buffer, kMessageSize) >= 0) return true;

    slot = {};
    const std::string message = Convert<char>(UpToTerminator(buffer, kMessageSize), context.Settings.ContextCodePage);
    if (!message.empty()) ShowWarning(context, GetFocus(), message, Label::ExtenderLoadCaption);
    return context.Fail(Error::ExtenderRefused);
}

int32_t AskForFunction(InterpreterContext& context, ExtenderSlot& slot, int32_t index, void* record) {
    const HostBinding& host = context.Host;
    if (slot.Interface != V1) return Request(context, host.HostWindow, slot, ZOR_ENUMERATE, record, index);

    const struct {
        uint32_t Padding, Version;
        ExtenderServicesV1 Block;
    } services{0,
               ZOR_SERVICES_VERSION_V1,
               {ZOR_SERVICES_VERSION_V1, sizeof(ExtenderServicesV1), DLLServices, host.ContextHandle, host.UserToken,
                host.MainWindow}};
    return RequestV1(context, host.HostWindow, slot, ZOR_ENUMERATE_V1,
                     {record, IntToHandle<void*>(index), &services.Version, &services.Block});
}

template <typename Record>
bool EnterFunction(InterpreterContext& context, size_t slotIndex, const Record& record) {
    constexpr uint64_t kFiveAnsiTexts = 0x11111;
    const auto given = UpToTerminator(record.Name, kMaxNameLength + 1);
    const std::string name = LowerCased(Convert<char>(given, context.Settings.ContextCodePage));
    const auto number = static_cast<uint32_t>(record.Token);
    if (name.empty() || name.size() > kMaxNameLength || number >= kFunctionsPerSlot)
        return context.Fail(Error::NotAnExtender);
    if (context.ExtenderFunctions.size() == kMaxExtenderFunctions) return context.Fail(Error::ExtenderTableFull);

    KeywordRecord keyword{};
    keyword.Token = static_cast<uint32_t>(slotIndex + 1) * kFunctionsPerSlot + number;
    keyword.Kind = record.Kind;
    keyword.Signature = kFiveAnsiTexts;
    if constexpr (requires { record.Signature; }) keyword.Signature = record.Signature;
    keyword.Value = record.Value;
    keyword.NameLength = static_cast<uint16_t>(name.copy(keyword.Name, kMaxNameLength));
    context.ExtenderFunctions.push_back(keyword);
    ++context.KeywordGeneration;
    return true;
}

/// Whatever ends the enumeration, the functions delivered before stay callable.
template <typename Record>
bool Enumerate(InterpreterContext& context, ExtenderSlot& slot) {
    constexpr int32_t kDelivered = 1, kRefused = -1;
    const size_t slotIndex = &slot - context.State<ExtenderState>().Slots.data();
    for (int32_t index = 0;; ++index) {
        struct {
            Record Filled;
            wchar_t RoomForOverlongName[kMaxTextLength];
        } buffer{};
        const int32_t answer = AskForFunction(context, slot, index, &buffer.Filled);
        if (answer != kDelivered) return answer != kRefused || context.Fail(Error::ExtenderRefused);
        if (!EnterFunction(context, slotIndex, buffer.Filled)) return false;
    }
}

bool Start(InterpreterContext& context, ExtenderSlot& slot) {
    switch (slot.Interface) {
        case V1: return Enumerate<ExtenderFunctionRecordV1>(context, slot);
        case Wide: return Initialise<wchar_t>(context, slot) && Enumerate<ExtenderFunctionRecordW>(context, slot);
        default: return Initialise<char>(context, slot) && Enumerate<ExtenderFunctionRecord>(context, slot);
    }
}

bool DoAddExtender(InterpreterContext& context, Text<char> file, std::optional<int32_t> requiredVersion) {
    if (!FitsLimit(file, kMaxPath)) return context.Fail(Error::ExtenderNotFound);
    const HMODULE present = GetModuleHandleA(file.c_str());
    if (!(present && FindSlot(context, present)) && !RequireRoom(context)) return false;

    OwnedModule module = Load(context, file);
    if (!module) return false;
    TraceExtenderLoaded(context, PathOf(module.get()));
    const Identity identity = Query(module.get());
    if (!Accept(context, module.get(), identity, requiredVersion.value_or(0))) return false;
    if (FindSlot(context, module.get())) return true;

    ExtenderSlot* slot = FindSlot(context, nullptr);
    if (!slot) return context.Fail(Error::TooManyExtenders);
    *slot = {std::move(module), 0, identity.Interface};
    return Start(context, *slot);
}

}  // namespace

void* FindEntryPoint(HMODULE module, ExtenderInterface interfaceCode) {
    if (interfaceCode == V1) return FindFunction<void>(module, ZOR_ENTRY_NAME_V1);
    return FindFunction<void>(module, interfaceCode == Wide ? ZOR_ENTRY_NAME_W : ZOR_ENTRY_NAME);
}

std::vector<std::string> LoadedExtenderFiles(InterpreterContext& context) {
    std::vector<std::string> paths;
    for (const ExtenderSlot& slot : context.State<ExtenderState>().Slots) {
        if (slot.Module) paths.push_back(PathOf(slot.Module.get()));
    }
    return paths;
}

std::string FileVersionText(InterpreterContext& context, std::string_view path) {
    const Restore error(context.ErrorNumber);
    Value arguments[] = {Value(context), Value(context), Value(context)}, version(context);
    if (arguments[0].SetText(path) && arguments[1].SetText("") && arguments[2].SetText("#FileVersion"))
        CallBuiltin(context, Token::FileVerInfo, arguments, version);
    return context.Failed() ? "" : ValueText(context, version).value_or("");
}

ExtenderServices MakeExtenderServices(InterpreterContext& context, ValueRecord* result) {
    return {
        .Context = &context,
        .Result = reinterpret_cast<ZorValueRecord*>(result),
        .Version = ZOR_SERVICES_VERSION,
        .Size = sizeof(ExtenderServices),
        .Services = DLLServices,
        .ContextHandle = context.Host.ContextHandle,
        .UserToken = context.Host.UserToken,
        .MainWindow = context.Host.MainWindow,
        .VarHandler = DllVarHandler,
        .ArrHandler = DllArrHandler,
        .ArrayServices = DllArrayServices,
        .StoreErrorInfo = DllStoreErrorInfo,
        .BinaryServices = DllBinaryServices,
        .VarHandlerW = DllVarHandlerW,
        .ArrayStringsToAnsi = DllArrayStringsToAnsi,
        .ArrayStringsToUnicode = DllArrayStringsToUnicode,
        .ArraySwapElements = DllArraySwapElements,
    };
}

void ShutdownExtenders(InterpreterContext& context) {
    const HWND window = IsWindow(context.Host.HostWindow) ? context.Host.HostWindow : GetFocus();
    for (ExtenderSlot& slot : context.State<ExtenderState>().Slots) {
        if (!slot.Module) continue;
        if (!FindEntryPoint(slot.Module.get(), slot.Interface))
            return ShowWarning(context, GetFocus(), LoadText(Label::NoEntryToTerminate), Label::InternalError);
        if (slot.Interface == V1) {
            RequestV1(context, window, slot, ZOR_TERMINATE_V1, {"", "", "", ""});
        } else {
            Request(context, window, slot, ZOR_TERMINATE, nullptr, 0);
        }
    }
}

void UnloadExtenders(InterpreterContext& context) {
    ExtenderState& state = context.State<ExtenderState>();
    for (MyArray* array : std::exchange(state.UnclaimedArrays, {})) FreeMyArray(context, array);
    for (ExtenderSlot& slot : state.Slots) slot = {};
}

BUILTIN(AddExtender, Bind<DoAddExtender>);

}  // namespace zor
