#include "system/media/mci.h"

#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/pump.h"
#include "engine/services.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"
#include "system/media/messages.h"

namespace zor {
namespace {

struct MediaState : SubsystemState {
    bool MediaNotifyFlag = false;
};

constexpr int kContextHandleIndex = 0;

/// `command` is in upper case.
bool AsksForNotification(std::string_view command) {
    return (' ' + std::string(command) + ' ').find(" NOTIFY ") != npos;
}

void ReportMciError(InterpreterContext& context, MCIERROR code) {
    constexpr int32_t kBeingReported = 998, kReported = 997;
    context.Errors.HandledError = Error::FromCall;
    context.Errors.CarriedError = kBeingReported;
    char text[kMaxTextLength + 1] = "";
    if (!mciGetErrorStringA(code, text, sizeof text)) {
        context.Fail(Error::SoundFileNotFound);
        return;
    }

    PlayErrorSound(context);
    ForceForeground(context, context.Host.MainWindow);
    const bool mayContinue = context.Errors.Mode == ErrorMode::Notify;
    const int answer = MessageBoxOrLog(context, context.Host.HostWindow, text, "PlayMedia Error",
                                       (mayContinue ? MB_OKCANCEL : MB_OK) | MB_SETFOREGROUND);
    context.Errors.CarriedError = kReported;
    if (!mayContinue || answer != IDOK) context.Fail(Error::FromCall);
}

struct MciReply {
    bool Succeeded = false;
    std::string Text;
};

/// Sends a command and, with `awaitEnd`, waits for its notification. Under ErrorMode @OFF a refusal
/// leaves no error, because scripts probe for devices that way.
MciReply SendMciCommand(InterpreterContext& context, std::string_view command, bool awaitEnd = false) {
    constexpr DWORD kPollInterval = 10;
    bool& notified = context.State<MediaState>().MediaNotifyFlag;
    notified = false;

    OwnedWindow window;
    if (awaitEnd) {
        window.reset(CreateWindowExA(0, kNotifyWindowClass, "Plum", WS_CHILD, 0, 0, 0, 0, context.Host.HostWindow,
                                     nullptr, DllInstance(), context.Host.ContextHandle));
        if (!window) return context.Fail(Error::NotifyWindowFailed);
    }

    char reply[kMaxTextLength + 1] = "";
    const MCIERROR code = MciSendEntry(UpperCased(command).c_str(), reply, sizeof reply, window.get());
    if (code != 0 && context.Errors.Mode != ErrorMode::Off) ReportMciError(context, code);
    while (code == 0 && awaitEnd && !notified && !context.Stop.StopFlag) TimedWait(context, kPollInterval);
    return {code == 0, std::string(UpToTerminator(reply, sizeof reply))};
}

std::string DoPlayMedia(InterpreterContext& context, Text<char> text) {
    const std::string command = UpperCased(Cut(text, kMaxTextLength));
    return SendMciCommand(context, command, AsksForNotification(command)).Text;
}

/// The quotes keep the blanks of a path that has no short form from starting new words.
std::string SequencerFor(const std::string& path) {
    char shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return "\"sequencer!" + (length > 0 && length < MAX_PATH ? shortPath : path) + '"';
}

bool DoPlayMidi(InterpreterContext& context, Text<char> file, bool inBackground) {
    const auto path = FitsLimit(file, kMaxPath) ? FindFileOnPath(file) : std::nullopt;
    if (!path) return context.Fail(Error::SoundFileNotFound);
    if (inBackground) return SendMciCommand(context, "play " + SequencerFor(*path)).Succeeded;

    const std::string alias = "z6o3r8b5a", close = "close " + alias;
    if (!SendMciCommand(context, "open " + SequencerFor(*path) + " alias " + alias).Succeeded) return false;
    if (SendMciCommand(context, "play " + alias + " notify", true).Succeeded)
        return SendMciCommand(context, close).Succeeded;

    // An alias left open would make every later call fail. The user has already seen one error.
    MciSendEntry(UpperCased(close).c_str(), nullptr, 0, nullptr);
    return false;
}

}  // namespace

extern "C" LRESULT CALLBACK MyMMNotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const void* handle = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        SetWindowLongPtrA(window, kContextHandleIndex, reinterpret_cast<LONG_PTR>(handle));
        return 0;
    }
    if (message != MM_MCINOTIFY) return DefWindowProcA(window, message, wParam, lParam);

    if (const LockedContext context(reinterpret_cast<HGLOBAL>(GetWindowLongPtrA(window, kContextHandleIndex))); context)
        Guarded(*context, [&] { context->State<MediaState>().MediaNotifyFlag = true; });
    return 0;
}

bool RegisterNotifyWindowClass() {
    constexpr int kWindowBytes = 8;
    WNDCLASSA type{};
    type.lpfnWndProc = MyMMNotifyProc;
    type.cbWndExtra = kWindowBytes;
    type.lpszClassName = kNotifyWindowClass;
    return RegisterWindowClass(type);
}

BUILTIN(PlayMedia, Bind<DoPlayMedia>);
BUILTIN(PlayMidi, Bind<DoPlayMidi>);

}  // namespace zor
