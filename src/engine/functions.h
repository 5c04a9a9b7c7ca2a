// User-defined functions and called files: script code that runs in the middle of a line.
#pragma once

#include <functional>

#include "engine/script_buffer.h"
#include "engine/value.h"

namespace zor {

constexpr size_t kMaxUdfs = 512;

struct UdfRecord {
    KeywordRecord Keyword{};                  // its lower-case name and parameter count
    std::vector<std::string> ParameterNames;  // as written
    std::vector<VariableName> Parameters;
    bool IsSubroutine = false;  // it shares its caller's variables
    std::string File;
    std::unique_ptr<ScriptBuffer> Body;

    std::string_view Name() const { return {Keyword.Name, Keyword.NameLength}; }
};

/// The index of the function with this lower-case name.
std::optional<uint16_t> FindUdf(const InterpreterContext& context, std::string_view name);

/// The same for a callback's name: of any case, beginning with a letter, with this many parameters.
std::optional<uint16_t> FindUdfByName(const InterpreterContext& context, std::string_view name, size_t parameterCount);

/// The function whose body is running; null in the main script and in a called file.
const UdfRecord* RunningUdf(const InterpreterContext& context);

/// Forgets every function. One that is running runs to its end.
void DropUdfs(InterpreterContext& context);

/// Calls a function, taking over the arguments. An error inside it has been reported, and comes back as
/// Error::FromFunction.
void InvokeUdf(InterpreterContext& context, size_t index, Value& result, std::span<Value> arguments,
               CallSite site = CallSite::Script);

/// Runs inside the function's frame and variable table, in place of binding the parameters and running
/// the body. It calls RunScriptBuffer on the body itself, and gives the outcome.
using UdfBinder = std::function<RunResult(const UdfRecord& function, Value& result)>;
void InvokeUdf(InterpreterContext& context, size_t index, Value& result, const UdfBinder& binder, CallSite site);

/// Calls a dialog procedure, whose five arguments are given, with its dialog as the host window. Gives
/// its result as an integer, or -1.
int32_t CallUdfByName(InterpreterContext& context, HWND window, std::string_view name, std::span<Value, 5> arguments);

/// The Call built-in.
template <typename Char>
Value DoCall(InterpreterContext& context, Text<char> file, Text<Char> parameters);

/// Runs a text as if it were a called file, but leaves the parameters and the current file as they are.
Value CallScriptText(InterpreterContext& context, std::string text);

}  // namespace zor
