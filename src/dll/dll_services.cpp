// DLLServices: the one entry through which hosts and extenders reach into an interpreter.
#include <bit>

#include "dll/service_request.h"
#include "engine/errors.h"
#include "engine/script_text.h"
#include "engine/traceback.h"
#include "engine/variables.h"
#include "files/script_files.h"
#include "native/binary_compress.h"
#include "native/services.h"
#include "system/launch/association.h"
#include "system/launch/logon.h"

namespace zor {
namespace service {
namespace {

constexpr size_t kLongestPath = 259, kLongestAddress = 255;

/// Gives the setting's old value. A number outside 0 to `highest` only asks.
template <typename Setting>
intptr_t ExchangeSetting(Setting& setting, intptr_t number, intptr_t highest = 1) {
    return std::exchange(setting, number >= 0 && number <= highest ? static_cast<Setting>(number) : setting);
}

/// A switch that comes with a text; an empty text keeps the old one.
intptr_t ExchangeWithText(const ServiceRequest& request, int32_t& setting, std::string& text, size_t longest) {
    if (!request.Text1().empty()) text = Cut(request.Text1(), longest);
    return ExchangeSetting(setting, request.Number1);
}

intptr_t SetProductTexts(const ServiceRequest& request) {
    request.Context.Host.AboutProductLine = request.Text1();
    request.Context.Host.AboutNoticeLine = request.Text2();
    return 1;
}

intptr_t Stop(const ServiceRequest& request) {
    StopState& stop = request.Context.Stop;
    stop.StopFlag = true;
    stop.StopReport = true;
    stop.BreakNotice = request.Int1();
    return 1;
}

intptr_t SetParameters(const ServiceRequest& request) {
    if (request.Pointer1) return DoParseData(request.Context, request.Text1());
    if (!request.Pointer2) return 0;
    return DoParseData<wchar_t>(request.Context, reinterpret_cast<const wchar_t*>(request.Pointer2));
}

/// The leading blank makes room for the mark of an encoded text.
intptr_t ScrambleText(const ServiceRequest& request) {
    constexpr char kScrambledMark = 3;
    const std::span<char> text(request.Pointer1, request.Text1().size());
    if (!request.Text1().starts_with(' '))
        MessageBoxOrLog(request.Context, GetFocus(), "Err: 9945", "IntErr", MB_SETFOREGROUND);
    if (text.empty()) return 1;

    text[0] = kScrambledMark;
    for (char& byte : text.subspan(1)) byte = static_cast<char>(std::rotl(static_cast<uint8_t>(byte), 4));
    return 1;
}

/// The names come in the order of the keyword table, and the change holds for the whole process.
intptr_t SwitchKeywords(const ServiceRequest& request) {
    const std::string_view list = request.Text1();
    if (list.empty() || request.Text2().empty()) return 0;
    const char separator = request.Text2()[0];
    ++request.Context.KeywordGeneration;

    bool allFound = true;
    std::span<KeywordRecord> rest = BuiltinKeywords();
    for (size_t start, end = 0; (start = list.find_first_not_of(separator, end)) != npos;) {
        end = list.find(separator, start);
        const std::string_view name = list.substr(start, end - start);
        const auto found = std::ranges::find_if(rest, [&](const KeywordRecord& each) { return name == each.Name; });
        if (found == rest.end()) {
            allFound = false;
            continue;
        }
        found->Kind = request.Number1 ? found->Kind & ~kUnavailable : found->Kind | kUnavailable;
        rest = {found + 1, rest.end()};
    }
    return allFound;
}

bool CopyOutUnlessEmpty(char* buffer, intptr_t size, std::string_view text) {
    if (!text.empty()) CopyOut(buffer, size, text);
    return !text.empty();
}

intptr_t GetLogged(const ServiceRequest& request) {
    const ErrorState& errors = request.Context.Errors;
    const bool text = CopyOutUnlessEmpty(request.Pointer1, request.Number1, errors.LastLoggedText);
    return CopyOutUnlessEmpty(request.Pointer2, request.Number1, errors.LastLoggedCaption) || text;
}

struct ClaimState : SubsystemState {
    intptr_t HostClaim = 0;
};

/// A word that one owner at a time can hold.
intptr_t Claim(const ServiceRequest& request) {
    intptr_t& owner = request.Context.State<ClaimState>().HostClaim;
    const bool claiming = request.Number1 != 0;
    if (owner != (claiming ? 0 : request.Number2)) return 0;
    owner = claiming ? request.Number2 : 0;
    return 1;
}

intptr_t SetUserToken(const ServiceRequest& request) {
    const auto token = reinterpret_cast<HANDLE>(request.Number2);
    return reinterpret_cast<intptr_t>(ExchangeUserToken(request.Context, token, request.Int1()));
}

/// A movable block, which the caller frees; 0 when no structure is open.
intptr_t GetStructureStack(const InterpreterContext& context) {
    const std::string text = BuildStructureStackText(context, FrameFormat::Plain, "\n");
    OwnedGlobal block(text.empty() ? nullptr : GlobalAlloc(GHND, text.size() + 1));
    const LockedGlobal<char> data(block.get());
    if (!data) return 0;
    text.copy(data.get(), text.size());
    return reinterpret_cast<intptr_t>(block.release());
}

intptr_t Perform(ZorRequest code, const ServiceRequest& request) {
    InterpreterContext& context = request.Context;
    InterpreterSettings& settings = context.Settings;
    HostBinding& host = context.Host;
    switch (code) {
        case ZOR_SET_PRODUCT_TEXTS: return SetProductTexts(request);
        case ZOR_SET_VARIABLE: return SetVariableOrBuffer(request);
        case ZOR_GET_VARIABLE: return GetVariable(request);
        case ZOR_SET_HOOKS: return std::exchange(host.HookBits, request.Int1());
        case ZOR_GET_RUN_ERROR: return Number(context.RunErrorNumber);
        case ZOR_GET_RUN_RESULT: return static_cast<intptr_t>(context.LastRunResult);
        case ZOR_GET_LAST_LINE_OFFSET: return static_cast<int32_t>(context.Run.LastLine.Offset);
        case ZOR_STOP: return Stop(request);
        case ZOR_SET_HOST_DIALOGS: return std::exchange(host.ShowsDialogs, request.Int1());
        case ZOR_VERIFY_ENCODED_SCRIPT: return VerifyEncodedScript(context, request.Text1());
        case ZOR_SET_PARAMETERS: return SetParameters(request);
        case ZOR_GET_BREAK_FLAGS: return settings.BreakFlags;
        case ZOR_FIND_MENU_COMMAND: return FindMenuCommand(request);
        case ZOR_LAUNCH: return RunFileByAssociation(context, LOWORD(request.Number1), request.Text1(), request.Int2());
        case ZOR_SAVE_WINDOW_POSITION: return SaveWindowPosition(request);
        case ZOR_PLACE_WINDOW: return PlaceWindow(request);
        case ZOR_ACTIVATE_WINDOW: return ActivateByTitle(request);
        case ZOR_SET_HIDDEN_FILES: return ExchangeSetting(settings.ListHiddenFiles, request.Number1);
        case ZOR_SCRAMBLE_TEXT: return ScrambleText(request);
        case ZOR_GET_FILE_DELIMITER: return settings.FileListDelimiter;
        case ZOR_SET_LOG_MODE: return ExchangeWithText(request, settings.LogMode, settings.LogFilePath, kLongestPath);
        case ZOR_SWITCH_KEYWORDS: return SwitchKeywords(request);
        case ZOR_GET_LOGGED: return GetLogged(request);
        case ZOR_FILL_BUFFER: return FillBuffer(request);
        case ZOR_GET_VARIABLE_TABLE: return GetVariableTable(request);
        case ZOR_SET_ERROR_HELP:
            return ExchangeWithText(request, settings.ErrorHelpEnabled, settings.ErrorHelpAddress, kLongestAddress);
        case ZOR_SET_USER_TOKEN: return SetUserToken(request);
        case ZOR_PING: return 1;
        case ZOR_UNCOMPRESS: return UncompressBuffer(request.Pointer1, request.Int1(), request.Int2());
        case ZOR_GET_STOP_FLAG: return context.Stop.StopFlag;
        case ZOR_SET_OPTIONS:
            return ExchangeSetting(host.Options, request.Number1,
                                   ZOR_OPTION_EXPAND_INCLUDES | ZOR_OPTION_CALL_INCLUDES);
        case ZOR_SET_SCRIPT_FILE: context.Run.CurrentScriptFile = Cut(request.Text1(), kLongestPath); return 1;
        case ZOR_GET_HEAP_ADDRESS: return reinterpret_cast<intptr_t>(context.Heap.At<char>(request.Int2()));
        case ZOR_COPY_TO_HEAP: return AllocateText<char>(context, request.Text1());
        case ZOR_GET_BUFFER_INFO: return GetBufferInfo(request);
        case ZOR_POKE_BUFFER: return PokeBuffer(request);
        case ZOR_GET_ELEMENT: return GetElement(request);
        case ZOR_SET_ELEMENT: return SetElement(request);
        case ZOR_ADD_ERROR_INFO: AppendExtraErrorInfo(context, request.Text1()); return 1;
        case ZOR_GET_HOST_WINDOW: return reinterpret_cast<intptr_t>(host.HostWindow);
        case ZOR_GET_BREAK_TEXT: return CopyOutUnlessEmpty(request.Pointer1, request.Number1, settings.BreakText);
        case ZOR_GET_COM_VALUE: return GetComValue(request);
        case ZOR_CLAIM: return Claim(request);
        case ZOR_GET_STRUCTURE_STACK: return GetStructureStack(context);
        case ZOR_IS_SCRIPT_FILE: return FindScriptFile(context, request.Int1()) ? request.Number1 : 0;
        case ZOR_GET_ERROR_INFO:
            return CopyOutUnlessEmpty(request.Pointer1, request.Number1, context.Errors.ExtraErrorInfo);
        case ZOR_GET_REPORTED_ERROR:
            return CopyOutUnlessEmpty(request.Pointer1, request.Number1, context.Errors.ReportedHeading);
        default: return 0;
    }
}

}  // namespace
}  // namespace service

/// A request that raises an error answers 0, and the script's own error number stays as it was.
extern "C" intptr_t __cdecl DLLServices(HGLOBAL handle, int16_t code, void* text1, void* text2, intptr_t number1,
                                        intptr_t number2) {
    const LockedContext context(handle);
    if (!context || !context->Variables || code < 0 || code > ZOR_GET_REPORTED_ERROR) return 0;
    if (code == ZOR_SET_ERROR) {
        context->ErrorNumber = static_cast<MessageId>(number1);
        return 1;
    }

    const Restore error(context->ErrorNumber, Error::None);
    const ServiceRequest request{*context, static_cast<char*>(text1), static_cast<char*>(text2), number1, number2};
    const intptr_t result = Guarded(*context, [&] { return service::Perform(static_cast<ZorRequest>(code), request); });
    return context->Failed() ? 0 : result;
}

}  // namespace zor
