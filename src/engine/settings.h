// What a script or its host can set for one interpreter, with the start values. Most belong to an
// IntControl request; see docs/int-control.md. Times are in milliseconds.
#pragma once

#include <string>

#include "base/number_text.h"
#include "base/platform.h"

namespace zor {

enum BreakFlag : int32_t {
    kNoBreakNotice = 4,
    kIgnoreCtrlBreak = 8,
};

struct InterpreterSettings {
    // The engine.
    int32_t Decimals = kAutomaticDecimals;
    UINT ContextCodePage = CP_ACP;
    int32_t BreakFlags = 0;
    std::string BreakText;
    int32_t EchoScriptLines = 0;
    int32_t ExecuteErrorMode = 0;
    int32_t LogMode = 0;
    std::string LogFilePath;
    int32_t SoundsEnabled = 0;
    int32_t FourDigitYears = 1;
    int32_t IntControl85Value = 0;
    std::array<int32_t, 11> DebugSwitches{};

    // Files.
    char FileListDelimiter = '\t';
    wchar_t FileListDelimiterW = L'\t';
    int32_t ListHiddenFiles = 0;
    int32_t MaskMatchMode = 0;
    int32_t ReadShareMode = FILE_SHARE_READ;
    int32_t WriteShareMode = 0;
    int32_t ReadBufferSize = -2;
    int32_t FileWriteLineEnd = 1;

    // Windows, keys and programs.
    int32_t WindowLookupWait = 9;
    int32_t WinWaitSettleTime = 500;
    int32_t WindowActionDelay = 100;
    int32_t ScriptActivationMethod = Platform.IsWin2000OrLater ? 5 : Platform.IsWin98OrMe ? 3 : 0;
    int32_t DialogActivationMethod = Platform.IsWin2000OrLater ? 4 : Platform.IsWin98OrMe ? 3 : 0;
    int32_t DefaultWindowRectBottom = 0;
    bool InputIgnored = false;
    int32_t SendKeyDelay = 25;
    int32_t SendKeyWaitIdle = 1;
    int32_t SendKeyConsoleFast = 1;
    decltype(SendInput)* SendInputEntry = nullptr;
    int32_t MouseClickHoldTime = 0;
    int32_t LaunchFlags = NORMAL_PRIORITY_CLASS;
    int32_t InputIdleWait = 10000;
    int32_t LastRunExitCode = 99999;
    int32_t DllLastError = 0;
    REGSAM RegistryView = Platform.IsWow64 ? KEY_WOW64_64KEY : 0;

    // Dialogs.
    int32_t PrettyDialogs = 1;
    int32_t RequireFileSelection = 1;
    int32_t ItemBoxExtendedSelection = 1;
    int32_t AskDialogFont = 0;
    int32_t DialogGuiFont = Platform.HasNewShell;
    int32_t DialogStyleFlags = 0;
    int32_t DialogCloseResult = 1;
    POINT LastDialogPosition{-1, -1};
    RECT NextAskDialogRect{};
    int32_t ErrorHelpEnabled = 0;
    std::string ErrorHelpAddress;
    /// From ButtonNames: captions for the next dialog's OK and Cancel. An empty one means the usual.
    std::array<std::wstring, 2> ButtonNameOverrides;
};

}  // namespace zor
