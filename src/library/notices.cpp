#include "library/notices.h"

#include "engine/builtin.h"
#include "engine/texts.h"
#include "interaction/event_sound.h"
#include "interaction/foreground.h"
#include "interaction/message_box.h"
#include "library/messages.h"

namespace zor {
namespace {

/// The box is the script's own, so it is shown in log mode too.
template <typename Char>
bool ShowNotice(InterpreterContext& context, View<Char> title, Text<Char> text, const char* sound) {
    ForceForeground(context, context.Host.MainWindow);
    const InputAllowed input(context);
    if (context.Settings.SoundsEnabled) PlayEventSound(context, sound);
    const String<Char> caption(Cut(title, kMaxTextLength));
    return MessageBoxTruncated<Char>(context.Host.HostWindow, text, caption, MB_SETFOREGROUND) != 0;
}

template <typename Char>
bool DoMessage(InterpreterContext& context, Text<Char> title, Text<Char> text) {
    return ShowNotice(context, title, text, "SystemAsterisk");
}

std::string TextOr(Text<char> text, MessageId fallback) {
    return text.empty() ? LoadText(fallback) : std::string(Cut(text, kMaxTextLength));
}

bool DoTerminate(InterpreterContext& context, bool condition, Text<char> title, Text<char> text) {
    if (!condition) return true;
    if (!title.empty() || !text.empty()) {
        ShowNotice<char>(context, TextOr(title, Label::TerminatedCaption), TextOr(text, Label::ValidityCheckFailed),
                         "SystemHand");
    }
    return context.Fail(Error::Stopped);
}

int32_t DoEndSession(InterpreterContext& context) {
    return LogOff(context, ExitWindowsEx);
}

/// Only 16-bit Windows could leave itself to run a program.
void DoRunExit(InterpreterContext& context) {
    context.Fail(Error::RunExitNotSupported);
}

}  // namespace

int32_t LogOff(InterpreterContext& context, decltype(ExitWindowsEx)* exitWindows) {
    constexpr DWORD kReason =
        SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_MAINTENANCE;
    const BOOL accepted = exitWindows(EWX_LOGOFF, kReason);
    if (accepted) {
        context.Stop.StopFlag = true;
        context.Stop.StopReport = true;
        context.Stop.BreakNotice = 0;
    }
    return accepted;
}

BUILTIN(EndSession, Bind<DoEndSession>);
BUILTIN(Message, ByUnicode<TWINS(DoMessage)>);
BUILTIN(RunExit, Quiet(Bind<DoRunExit>));
BUILTIN(Terminate, Bind<DoTerminate>);

}  // namespace zor
