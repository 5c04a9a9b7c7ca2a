// The IntControl built-in, and its requests that read or change a setting.
#include "engine/int_control.h"

#include "engine/builtin.h"
#include "engine/services.h"

namespace zor {
namespace {

using Setting = int32_t InterpreterSettings::*;
using Settings = InterpreterSettings;

int32_t NumberIn(Text<char> parameter) {
    constexpr size_t kSignificantLength = 18;
    return TextToInt(parameter.substr(0, kSignificantLength));
}

Value DoIntControl(InterpreterContext& context, int32_t request, Text<char> p1, Text<char> p2, Text<char> p3,
                   Text<char> p4) {
    Value result(context);
    if (const IntControlHandler handler = FindIntControlRequest(request)) {
        IntControlCall call{context, p1, p2, p3, p4, NumberIn(p1), NumberIn(p2), NumberIn(p3), NumberIn(p4), result};
        if (result.SetText("1")) handler(call);
    } else if (const auto hostFunction = FindHostKeyword(context, "intcontrol")) {
        CallExtenderFunction(context, *hostFunction, result,
                             {IntToText(request).c_str(), p1.c_str(), p2.c_str(), p3.c_str(), p4.c_str()});
    } else {
        context.Fail(Error::BadIntControlRequest);
    }
    return result;
}

/// Answers with the previous value. A value that is not accepted makes the request a mere query.
void Change(IntControlCall& call, Setting setting, int32_t value, bool accepted = true) {
    int32_t& current = call.Context.Settings.*setting;
    call.Answer(current);
    if (accepted) current = value;
}

template <Setting Field, int32_t Lowest, int32_t Highest = INT32_MAX>
void Range(IntControlCall& call) {
    Change(call, Field, call.Num1, call.Num1 >= Lowest && call.Num1 <= Highest);
}

/// From 0 up, or -2.
template <Setting Field, int32_t Highest = INT32_MAX>
void RangeOrMinusTwo(IntControlCall& call) {
    Change(call, Field, call.Num1, (call.Num1 >= 0 && call.Num1 <= Highest) || call.Num1 == -2);
}

template <Setting Field>
void Flag(IntControlCall& call) {
    Change(call, Field, call.Num1 != 0);
}

template <Setting Field>
void ShareMode(IntControlCall& call) {
    constexpr int32_t kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (call.Num1 > kShareAll) return call.Fail(Error::BadShareMode);
    Range<Field, 0, kShareAll>(call);
}

/// Scripts pass "" or 0 for a text that they do not mean to set.
bool IsGiven(Text<char> parameter) {
    return !parameter.empty() && parameter != "0";
}

constexpr size_t kLongestSettingText = 255;

void SetBreakFlags(IntControlCall& call) {
    constexpr int32_t kHostBits = 3, kHostShowsText = 2;
    Change(call, &Settings::BreakFlags, call.Num1);
    if ((call.Num1 & kHostBits) == kHostShowsText && IsGiven(call.P2))
        call.Context.Settings.BreakText = Cut(call.P2, kLongestSettingText);
}

void SetAskDialogFont(IntControlCall& call) {
    constexpr int32_t kGuiFont = 2;
    Change(call, &Settings::AskDialogFont, call.Num1 == kGuiFont && Platform.HasNewShell ? kGuiFont : call.Num1 != 0);
}

void SetFileListDelimiter(IntControlCall& call) {
    Settings& settings = call.Context.Settings;
    if (call.P1.size() > 1) return call.Fail(Error::BadListDelimiter);
    call.Answer(std::string_view(&settings.FileListDelimiter, 1));
    if (call.P1.empty()) return;
    settings.FileListDelimiter = call.P1[0];
    settings.FileListDelimiterW = ToWide(call.P1, settings.ContextCodePage)[0];
}

void SetInputDelays(IntControlCall& call) {
    Range<&Settings::SendKeyDelay, 0>(call);
    if (call.Num2 >= 0) call.Context.Settings.MouseClickHoldTime = call.Num2;
}

void SetLogMode(IntControlCall& call) {
    Range<&Settings::LogMode, 0, 1>(call);
    if (!call.P2.empty()) call.Context.Settings.LogFilePath = Cut(call.P2, MAX_PATH - 1);
}

void SetDialogStyle(IntControlCall& call) {
    Range<&Settings::DialogStyleFlags, 0>(call);
    call.Context.Settings.DialogCloseResult = call.Num2;
}

void SetErrorHelp(IntControlCall& call) {
    Range<&Settings::ErrorHelpEnabled, 0, 1>(call);
    if (IsGiven(call.P2)) call.Context.Settings.ErrorHelpAddress = Cut(call.P2, kLongestSettingText);
}

void SetDialogGuiFont(IntControlCall& call) {
    Change(call, &Settings::DialogGuiFont, call.Num1, Platform.HasNewShell && (call.Num1 == 0 || call.Num1 == 1));
}

void SetNextAskDialogRect(IntControlCall& call) {
    call.Context.Settings.NextAskDialogRect = {call.Num1, call.Num2, call.Num3, call.Num4};
}

void GetLastRunExitCode(IntControlCall& call) {
    call.Answer(call.Context.Settings.LastRunExitCode);
}

void SetWindowDelay(IntControlCall& call) {
    Change(call, call.Num2 == 1 ? &Settings::WindowActionDelay : &Settings::WinWaitSettleTime, call.Num1,
           call.Num1 >= 0);
}

template <ErrorHandler ScopeState::*Handler>
void SetHandler(IntControlCall& call) {
    ErrorHandler& handler = call.Context.Scope.*Handler;
    call.Answer(handler.Mode);
    if (call.Num1 >= ErrorHandler::None && call.Num1 <= ErrorHandler::Function)
        handler.Mode = static_cast<ErrorHandler::Kind>(call.Num1);
    if (call.Num1 == ErrorHandler::Function) handler.Name = Cut(call.P3, kMaxNameLength);
    if (call.Num2 == 1) call.Context.Errors.ExtraErrorInfo.clear();
}

void GetLastDialogPosition(IntControlCall& call) {
    const POINT position = call.Context.Settings.LastDialogPosition;
    call.Answer(call.Num1 == 1 ? position.x : call.Num1 == 2 ? position.y : -1);
}

void UseSendInput(IntControlCall& call) {
    auto& entry = call.Context.Settings.SendInputEntry;
    if (call.Num1 == 0) entry = nullptr;
    if (call.Num1 == 1 && Platform.HasNewShell && !Platform.IsWin95)
        entry = SystemFunction<decltype(SendInput)>("USER32.DLL", "SendInput");
}

}  // namespace

BUILTIN(IntControl, Bind<DoIntControl>);

INT_CONTROL(4, Flag<&Settings::RequireFileSelection>);
INT_CONTROL(5, Flag<&Settings::ListHiddenFiles>);
INT_CONTROL(7, Flag<&Settings::EchoScriptLines>);
INT_CONTROL(12, SetBreakFlags);
INT_CONTROL(28, SetAskDialogFont);
INT_CONTROL(29, SetFileListDelimiter);
INT_CONTROL(33, Flag<&Settings::ItemBoxExtendedSelection>);
INT_CONTROL(35, SetInputDelays);
INT_CONTROL(38, SetLogMode);
INT_CONTROL(39, ShareMode<&Settings::ReadShareMode>);
INT_CONTROL(40, ShareMode<&Settings::WriteShareMode>);
INT_CONTROL(41, Range<&Settings::FourDigitYears, 0, 1>);
INT_CONTROL(43, Range<&Settings::SendKeyWaitIdle, 0, 1>);
INT_CONTROL(45, Range<&Settings::SendKeyConsoleFast, 0, 1>);
INT_CONTROL(46, Range<&Settings::WindowLookupWait, 0>);
INT_CONTROL(49, SetDialogStyle);
INT_CONTROL(50, SetErrorHelp);
INT_CONTROL(51, Range<&Settings::LaunchFlags, INT32_MIN>);
INT_CONTROL(52, SetDialogGuiFont);
INT_CONTROL(53, Range<&Settings::FileWriteLineEnd, 0, 4>);
INT_CONTROL(61, Range<&Settings::ScriptActivationMethod, 0, 5>);
INT_CONTROL(62, RangeOrMinusTwo<&Settings::DialogActivationMethod, 5>);
INT_CONTROL(63, SetNextAskDialogRect);
INT_CONTROL(64, GetLastRunExitCode);
INT_CONTROL(65, RangeOrMinusTwo<&Settings::ReadBufferSize>);
INT_CONTROL(70, SetWindowDelay);
INT_CONTROL(72, SetHandler<&ScopeState::OnCancel>);
INT_CONTROL(73, SetHandler<&ScopeState::OnError>);
INT_CONTROL(74, Range<&Settings::InputIdleWait, 0>);
INT_CONTROL(75, GetLastDialogPosition);
INT_CONTROL(85, Range<&Settings::IntControl85Value, 0, 2>);
INT_CONTROL(87, Range<&Settings::ExecuteErrorMode, 0, 2>);
INT_CONTROL(88, UseSendInput);
INT_CONTROL(91, Range<&Settings::MaskMatchMode, 0, 2>);

}  // namespace zor
