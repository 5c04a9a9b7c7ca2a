#include "interpreter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorhost {
namespace {

constexpr char kProductName[] = "ZOR";
constexpr char kHostVersion[] = "1.0.0";
constexpr size_t kFirstCommit = 64 << 10;
constexpr int kLongestText = 2050;
constexpr int kLongestDetails = 1024;
constexpr int kOnlyAsk = -1;  // as a setting's new value

// The engine itself calls the first two, so no script can spell their names.
enum HostFunction { kReserved, kVersion, kEcho };
constexpr KeywordRecord kKeywords[] = {
    {1000 + kReserved, ZOR_KEYWORD_FUNCTION, 0, 0, 9, "?reserved"},
    {1000 + kVersion, ZOR_KEYWORD_FUNCTION, 0, 0, 8, "?version"},
    {1000 + kEcho, ZOR_KEYWORD_FUNCTION, ZOR_ARG_TEXT, 1, 4, "echo"},
    {},
};

template <typename Function>
bool Find(HMODULE module, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

HWND CreateHostWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZorConsoleHost";
    RegisterClassA(&windowClass);
    return CreateWindowA(windowClass.lpszClassName, kProductName, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, windowClass.hInstance, nullptr);
}

Outcome Failure(int error, std::string message, std::string failingLine = {}) {
    return {false, error, std::move(message), std::move(failingLine), 0, {}};
}

bool StartsWith(std::string_view text, std::string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() && _strnicmp(text.data(), lowerPrefix.data(), lowerPrefix.size()) == 0;
}

/// The number in the caption of a logged error, 0 when it has none; nothing for another caption, such as
/// DebugData's. The engine's are "3062:  text", "Some Error:  7001: text" and "EXECUTE::text".
std::optional<int> ErrorInCaption(const char* caption) {
    const char* const gap = std::strstr(caption, ":  ");
    if (!gap) return StartsWith(caption, "execute::") ? std::optional(0) : std::nullopt;
    const int leading = std::atoi(caption);
    return leading ? leading : std::atoi(gap + 1);
}

/// The engine counts offsets in the expanded text, which has a record of 9 bytes and the path at its
/// start and after every definition's first line. A Ctrl+Z ends a line as a line feed does, but only a line
/// feed ends one for the records. Beyond an #include a host cannot follow, and gets 0.
int LineNumberAt(std::string_view script, size_t pathLength, intptr_t offset) {
    constexpr char kCtrlZ = '\x1A';
    const auto recordSize = static_cast<intptr_t>(9 + pathLength);
    if (offset < recordSize || script.starts_with("\xFF\xFE") || script.starts_with("\xFE\xFF")) return 0;

    offset -= recordSize;
    for (int number = 1; !script.empty(); ++number) {
        size_t length = std::min(script.find_first_of("\r\n"), script.size() - 1) + 1;
        if (script.substr(length - 1).starts_with("\r\n")) ++length;
        const std::string_view line = script.substr(0, length);
        const std::string_view statement = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (StartsWith(statement, "#include")) break;

        if (offset < static_cast<intptr_t>(length)) {
            const std::string_view before = line.substr(0, static_cast<size_t>(std::max<intptr_t>(offset, 0)));
            return number + static_cast<int>(std::ranges::count(before, kCtrlZ));
        }
        offset -= static_cast<intptr_t>(length);
        number += static_cast<int>(std::ranges::count(line, kCtrlZ));
        if (StartsWith(statement, "#definefunction") || StartsWith(statement, "#definesubroutine"))
            offset -= recordSize;
        script.remove_prefix(length);
    }
    return 0;
}

}  // namespace

std::unique_ptr<Interpreter> Interpreter::Create(Printer printer, const Options& options) {
    std::unique_ptr<Interpreter> interpreter(new Interpreter(std::move(printer), options));
    return interpreter->Start() ? std::move(interpreter) : nullptr;
}

bool Interpreter::Start() {
    // The DLL stays loaded: it has registered window classes for the whole process.
    module_ = LoadLibraryA("QRCORE32.dll");
    if (!module_ || !Find(module_, "DoDaDllInit", init_) || !Find(module_, "ProcessDaBatBuffer", process_) ||
        !Find(module_, "DLLServices", services_) || !Find(module_, "LoadMyString", loadString_)) {
        return false;
    }

    window_ = CreateHostWindow();
    context_ = GlobalAlloc(GHND, ZOR_CONTEXT_SIZE);
    variables_ = GlobalAlloc(GHND, options_.VariableSlots * ZOR_VARIABLE_RECORD_SIZE);
    heap_.InUse = 1;
    heap_.CommittedSize = static_cast<uint32_t>(std::min(kFirstCommit, options_.HeapReserve));
    heap_.Base = VirtualAlloc(nullptr, options_.HeapReserve, MEM_RESERVE, PAGE_READWRITE);
    if (!window_ || !heap_.Base || !VirtualAlloc(heap_.Base, heap_.CommittedSize, MEM_COMMIT, PAGE_READWRITE))
        return false;

    const auto perform = [this](ZorOperation operation, auto value, auto number, const void* text6, const void* text7) {
        return init_(window_, context_, (uintptr_t)value, operation, (uintptr_t)number, text6, text7);
    };
    if (perform(ZOR_OP_CHECK_INTERFACE, ZOR_INTERFACE_VERSION, 0, nullptr, nullptr) != ZOR_INTERFACE_ACKNOWLEDGED ||
        perform(ZOR_OP_INITIALISE, 0, GetModuleHandleA(nullptr), kProductName, nullptr) != ZOR_INITIALISED ||
        !perform(ZOR_OP_BIND_TABLE, variables_, options_.VariableSlots, "Console", "ZOR.INI") ||
        !perform(ZOR_OP_BIND_HEAP, heap_.Base, heap_.CommittedSize, nullptr, &heap_)) {
        return false;
    }

    Request(ZOR_SET_PRODUCT_TEXTS, (std::string(kProductName) + ' ' + kHostVersion).c_str(),
            "The console host for ZOR scripts");
    Request(ZOR_SET_OPTIONS, nullptr, nullptr, ZOR_OPTION_EXPAND_INCLUDES | ZOR_OPTION_CALL_INCLUDES);
    Request(ZOR_SET_LOG_MODE, nullptr, nullptr, !options_.Dialogs);
    return true;
}

Interpreter::~Interpreter() {
    if (context_) init_(window_, context_, 0, ZOR_OP_TEAR_DOWN, 0, nullptr, nullptr);
    if (heap_.Base) VirtualFree(heap_.Base, 0, MEM_RELEASE);
    if (variables_) GlobalFree(variables_);
    if (context_) GlobalFree(context_);
    if (window_) DestroyWindow(window_);
}

intptr_t Interpreter::Request(int request, const void* text1, const void* text2, intptr_t number1,
                              intptr_t number2) const {
    return services_(context_, static_cast<int16_t>(request), const_cast<void*>(text1), const_cast<void*>(text2),
                     number1, number2);
}

void Interpreter::SetParameters(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        line += L" \"";
        for (const wchar_t c : argument) line.append(c == L'"' ? 2 : 1, c);
        line += L'"';
    }
    // As ANSI where that holds every character, so that the parameters are ANSI texts as ever.
    const std::string ansi = Narrow(line);
    if (Widen(ansi) == line) {
        Request(ZOR_SET_PARAMETERS, ansi.c_str());
    } else {
        Request(ZOR_SET_PARAMETERS, nullptr, line.c_str());
    }
}

Outcome Interpreter::Run(std::string_view script, const std::string& path) {
    // A file that holds only a UTF-16 mark is an empty script, though the engine refuses a buffer with no text
    // after its mark.
    if (script == "\xFF\xFE" || script == "\xFE\xFF") script = {};
    const HGLOBAL block = GlobalAlloc(GHND, script.size() + 2 * sizeof(wchar_t));
    if (!block) return Failure(0, "Out of memory");
    script.copy(static_cast<char*>(GlobalLock(block)), script.size());
    GlobalUnlock(block);

    Request(ZOR_SET_SCRIPT_FILE, path.c_str());
    Interpreter* const outer = std::exchange(running_, this);
    const bool started = process_(window_, context_, block, Callback, kKeywords);
    running_ = outer;
    GlobalFree(block);

    Outcome outcome = Judge(started);
    if (started) outcome.LineNumber = LineNumberAt(script, path.size(), Request(ZOR_GET_LAST_LINE_OFFSET));
    if (!outcome.Succeeded) outcome.Details = ErrorDetails();
    return outcome;
}

Outcome Interpreter::Judge(bool started) const {
    char line[kLongestText] = "", caption[kLongestText] = "", reported[kLongestText] = "";
    Request(ZOR_GET_LOGGED, line, caption, kLongestText);
    Request(ZOR_GET_REPORTED_ERROR, reported, nullptr, kLongestText);
    const int error = started ? static_cast<int>(Request(ZOR_GET_RUN_ERROR)) : 0;
    if (started && Request(ZOR_GET_RUN_RESULT) != 0) return {};
    // A Cancel of a box that reported an error ends the run as that error.
    if (error == ZOR_CODE_EXIT || error == ZOR_CODE_STOPPED || error == ZOR_CODE_TERMINATED ||
        (error == ZOR_CODE_CANCELLED && !*reported))
        return {};

    // A refused multimedia command is the one failure whose box has no number.
    if (error >= ZOR_CODE_FROM_CALL && StartsWith(caption, "PlayMedia Error"))
        return Failure(error, std::string(caption) + ": " + line);

    const std::optional<int> loggedError = ErrorInCaption(caption);
    const bool logMode = Request(ZOR_SET_LOG_MODE, nullptr, nullptr, kOnlyAsk);
    // An Exit in a called file comes back as a called file's error, and through a function as a function's.
    const bool carried = error == ZOR_CODE_FROM_CALL || error == ZOR_CODE_FROM_FUNCTION;
    if (carried && logMode && !loggedError && !Request(ZOR_GET_STOP_FLAG)) return {};

    if (error > 0 && error < ZOR_CODE_EXIT) return Failure(error, Described(error), line);
    // A control code stands for an error reported where it happened: in a called file, a function or an Execute,
    // whose own box names no number.
    if (*reported) return Headed(reported, line);
    if (loggedError) return Headed(caption, line);
    return Failure(error, !started ? "The script could not be started"
                          : error  ? std::to_string(error) + ": The script failed"
                                   : "The script was stopped");
}

Outcome Interpreter::Headed(const char* heading, const char* line) const {
    if (const int number = std::atoi(heading)) return Failure(number, Described(number), line);
    return Failure(ErrorInCaption(heading).value_or(0), heading, line);
}

std::string Interpreter::Described(int number) const {
    return std::to_string(number) + ": " + ErrorText(number);
}

std::string Interpreter::ErrorDetails() const {
    char details[kLongestDetails] = "";
    return Request(ZOR_GET_ERROR_INFO, details, nullptr, sizeof details) ? details : "";
}

std::string Interpreter::ErrorText(int number) const {
    char text[kLongestText];
    loadString_(GlobalLock(context_), module_, number, text, sizeof text);
    GlobalUnlock(context_);
    return text;
}

int32_t __stdcall Interpreter::Callback(HWND, HINSTANCE, uint32_t, int32_t request, ZorAnswer* answer,
                                        ExtenderServices* services, uintptr_t*, ExtArgRecord* arguments, int32_t,
                                        ExtArgRecord*) {
    ExtArgRecord result{};
    if (request == kVersion) {
        result.Flags = ZOR_VALUE_ANSI;
        result.Pointer = kHostVersion;
    } else if (request == kEcho && running_) {
        // A UTF-16 text comes as it is; an ANSI text, or a number made into one, in the ANSI code page.
        const ExtArgRecord& text = arguments[0];
        if (!text.Pointer) {
            running_->printer_({});
        } else if (text.Flags & ZOR_VALUE_WIDE) {
            running_->printer_(static_cast<const wchar_t*>(text.Pointer));
        } else {
            running_->printer_(Widen(static_cast<const char*>(text.Pointer)));
        }
        result.Flags = ZOR_VALUE_INTEGER;
        result.Integer = 1;
    } else {
        return 0;
    }
    return answer(0, 0, services, &result);
}

std::optional<std::string> ReadFileBytes(const wchar_t* path) {
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(_wfopen(path, L"rb"), std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, file.get())) bytes.append(chunk, count);
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    std::string narrow(text.size() * 3, '\0');
    narrow.resize(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                                      static_cast<int>(narrow.size()), nullptr, nullptr));
    return narrow;
}

std::wstring Widen(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

}  // namespace zorhost
