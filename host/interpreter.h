// One ZOR interpreter, driven through the exports of QRCORE32.dll: the worked example of zor/host.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zor/host.h"

namespace zorhost {

struct Outcome {
    bool Succeeded = true;
    int ErrorNumber = 0;  // 0 when the failure has no number
    std::string Message;
    std::string FailingLine;
    int LineNumber = 0;   // in the main script; 0 when it cannot be told
    std::string Details;  // what the error box would show under its button
};

class Interpreter {
public:
    /// Receives what a script prints with Echo.
    using Printer = std::function<void(std::wstring_view)>;

    struct Options {
        bool Dialogs = false;  // without them the engine runs in log mode
        size_t VariableSlots = 8000;
        size_t HeapReserve = 256 << 20;
    };

    /// Null when the DLL cannot be loaded or prepared.
    static std::unique_ptr<Interpreter> Create(Printer printer, const Options& options);
    Interpreter(const Interpreter&) = delete;
    ~Interpreter();

    /// Sets param0 and param1 ... paramN: all ANSI texts, or all UTF-16 ones when the ANSI code page lacks a
    /// character of one.
    void SetParameters(const std::vector<std::wstring>& arguments);

    /// Runs the bytes of a script file, ANSI or UTF-16. `path` is its full path.
    Outcome Run(std::string_view script, const std::string& path);

    intptr_t Request(int request, const void* text1 = nullptr, const void* text2 = nullptr, intptr_t number1 = 0,
                     intptr_t number2 = 0) const;

    HGLOBAL ContextHandle() const { return context_; }
    HMODULE Module() const { return module_; }
    HWND Window() const { return window_; }

private:
    Interpreter(Printer printer, const Options& options) : printer_(std::move(printer)), options_(options) {}
    bool Start();
    Outcome Judge(bool started) const;
    /// The failure that a box's heading tells: "3062:  text" by its number, another such as
    /// "User-Defined Error:  7001: text" as it is.
    Outcome Headed(const char* heading, const char* line) const;
    std::string Described(int number) const;  // "3062: Attempt to divide by zero"
    std::string ErrorText(int number) const;
    std::string ErrorDetails() const;
    static ZorEntry Callback;

    Printer printer_;
    Options options_;
    HMODULE module_ = nullptr;
    ZorDoDaDllInit* init_ = nullptr;
    ZorProcessDaBatBuffer* process_ = nullptr;
    ZorDllServices* services_ = nullptr;
    ZorLoadMyString* loadString_ = nullptr;

    HWND window_ = nullptr;
    HGLOBAL context_ = nullptr;
    HGLOBAL variables_ = nullptr;
    ZorHeapInfo heap_{};
    static inline Interpreter* running_ = nullptr;
};

/// Nothing when the file cannot be read.
std::optional<std::string> ReadFileBytes(const wchar_t* path);

std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP);
std::wstring Widen(std::string_view text);

}  // namespace zorhost
