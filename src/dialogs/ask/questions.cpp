// Pause and AskYesNo, which ask with a message box.
#include "dialogs/dialog_tools.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "interaction/foreground.h"
#include "interaction/message_box.h"

namespace zor {
namespace {

template <typename Char>
int AskInBox(InterpreterContext& context, Text<Char> title, Text<Char> text, UINT style) {
    ForceForeground(context, context.Host.MainWindow);
    const InputAllowed input(context);
    PlayDialogSound(context, "SystemQuestion");
    return MessageBoxTruncated<Char>(context.Host.HostWindow, text, String<Char>(Cut(title, kMaxTextLength)),
                                     style | MB_SETFOREGROUND);
}

template <typename Char>
bool DoPause(InterpreterContext& context, Text<Char> title, Text<Char> text) {
    switch (AskInBox(context, title, text, MB_OKCANCEL | MB_ICONEXCLAMATION)) {
        case IDOK: return true;
        case IDCANCEL: return context.Fail(Error::Cancelled);
        default: return context.Fail(Error::DialogCreationFailed);
    }
}

template <typename Char>
bool DoAskYesNo(InterpreterContext& context, Text<Char> title, Text<Char> text) {
    switch (AskInBox(context, title, text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return true;
        case IDNO: return false;
        case IDCANCEL: return CancelAndAllowInput(context);
        default: return context.Fail(Error::DialogCreationFailed);
    }
}

}  // namespace

BUILTIN(AskYesNo, ByPlatform<TWINS(DoAskYesNo)>);
BUILTIN(Pause, ByUnicodeOnNT<TWINS(DoPause)>);

}  // namespace zor
