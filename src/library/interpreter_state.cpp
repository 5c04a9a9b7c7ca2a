// The built-ins that read or change one setting of the interpreter. Most give its previous value.
#include "engine/builtin.h"
#include "engine/pump.h"
#include "engine/services.h"
#include "engine/texts.h"

namespace zor {
namespace {

int32_t DoDecimals(InterpreterContext& context, int32_t count) {
    constexpr int32_t kMostDecimals = 8;
    return std::exchange(context.Settings.Decimals,
                         count < kExponentForm ? kAutomaticDecimals : std::min(count, kMostDecimals));
}

ErrorMode DoErrorMode(InterpreterContext& context, ErrorMode mode) {
    const bool known = mode == ErrorMode::Off || mode == ErrorMode::Cancel;
    const ErrorMode previous = std::exchange(context.Errors.Mode, known ? mode : ErrorMode::Notify);
    if (IsObserved(context)) ObserveErrorModeChange(context);
    return previous;
}

int32_t DoLastError(InterpreterContext& context) {
    const MessageId error = std::exchange(context.Errors.HandledError, Error::None);
    const int32_t carried = std::exchange(context.Errors.CarriedError, 0);
    return IsExtenderError(error) || IsCarrierCode(error) ? carried : Number(error);
}

int32_t DoDllLastError(InterpreterContext& context) {
    return context.Settings.DllLastError;
}

bool DoExclusive(InterpreterContext& context, bool on) {
    return std::exchange(context.Run.ExclusiveMode, on);
}

int32_t DoSounds(InterpreterContext& context, bool on) {
    return std::exchange(context.Settings.SoundsEnabled, on);
}

bool DoButtonNames(InterpreterContext& context, Text<wchar_t> ok, Text<wchar_t> cancel) {
    constexpr size_t kLongestCaption = 24;
    context.Settings.ButtonNameOverrides = {std::wstring(Cut(ok, kLongestCaption)),
                                            std::wstring(Cut(cancel, kLongestCaption))};
    return true;
}

bool DoYields(InterpreterContext& context, int32_t count) {
    for (; count > 0 && !context.Stop.StopFlag; --count) PumpMessages(context);
    return true;
}

void DoDebugData(InterpreterContext& context, Text<char> first, Text<char> second) {
    if (context.Settings.LogMode) return void(MessageBoxOrLog(context, nullptr, second, first, MB_SETFOREGROUND));
    const std::string label = LoadText(Label::DebugData);
    for (const char* piece : {label.c_str(), first.c_str(), " ", second.c_str(), "\r\n"}) OutputDebugStringA(piece);
}

}  // namespace

BUILTIN(ButtonNames, Quiet(Bind<DoButtonNames>));
BUILTIN(DebugData, Bind<DoDebugData>);
BUILTIN(Decimals, Quiet(Bind<DoDecimals>));
BUILTIN(DllLastError, Quiet(Bind<DoDllLastError>));
BUILTIN(ErrorMode, Quiet(Bind<DoErrorMode>));
BUILTIN(Exclusive, Quiet(Bind<DoExclusive>));
BUILTIN(LastError, Quiet(Bind<DoLastError>));
BUILTIN(Sounds, Quiet(Bind<DoSounds>));
BUILTIN(Yields, Bind<DoYields>);

}  // namespace zor
