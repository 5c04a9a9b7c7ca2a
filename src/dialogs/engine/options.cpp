// DialogProcOptions. Every option answers with its former value.
#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/definition.h"
#include "dialogs/engine/procedure.h"
#include "dialogs/engine/requests.h"
#include "dialogs/engine/window.h"
#include "engine/builtin.h"

namespace zor {
namespace {

/// The options below these are the numbers of events.
enum DialogOption : int32_t { kOptionDisable = 1000, kOptionBackground, kOptionSystemMenu, kOptionCaption };

/// The value that changes nothing.
constexpr int32_t kOnlyAsk = -1;

bool OnlyAsks(const Value& value) {
    return value.Has(kInteger) && value.Integer == kOnlyAsk;
}

int32_t ChangeEventFlag(InterpreterContext& context, Dialog& dialog, int32_t event, int32_t value) {
    int32_t& flag = dialog.EventFlags[event];
    if (value == kOnlyAsk) return flag;
    if (static_cast<DialogEvent>(event) == DialogEvent::Timer) {
        if (value <= 0) KillTimer(dialog.Window, kDialogTimer);
        if (value > 0 && !SetTimer(dialog.Window, kDialogTimer, value, nullptr))
            return ReportDialogError(context, Error::DialogTimerRefused);
    }
    return std::exchange(flag, value);
}

DisableState ChangeDisableState(Dialog& dialog, int32_t value) {
    if (value == kOnlyAsk) return dialog.Disabled;
    const DisableState old = std::exchange(dialog.Disabled, static_cast<DisableState>(value));
    EnableDialogWindow(dialog, dialog.Disabled == DisableState::Enabled);
    return old;
}

SystemMenuStyle ChangeSystemMenu(Dialog& dialog, int32_t value) {
    const SystemMenuStyle old = dialog.SystemMenu, wanted = static_cast<SystemMenuStyle>(value);
    if (value != kOnlyAsk)
        SetSystemMenuStyle(dialog, value < 0 ? SystemMenuStyle::All : std::min(wanted, SystemMenuStyle::All));
    return old;
}

bool SetDialogBackground(InterpreterContext& context, Dialog& dialog, std::wstring_view text) {
    DialogBackground background;
    if (!text.empty() && !IsDefaultWord(text)) {
        background.Description = ScriptText(context, text);
        if (text.find('|') == npos) {
            background.Image = DialogImage::Load(background.Description);
            if (!background.Image) return ReportDialogError(context, Error::BadBitmapFile, background.Description);
        } else {
            const auto color = ParseColorDescription(text);
            if (!color) return ReportDialogError(context, Error::BadColorDescription, background.Description);
            background.Brush.reset(CreateSolidBrush(*color));
        }
    }
    dialog.Background = std::move(background);
    RedrawWindow(dialog.Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return true;
}

Value ChangeBackground(InterpreterContext& context, Dialog& dialog, Value& value) {
    Value old(context);
    if (!old.SetText(dialog.Background.Description) || OnlyAsks(value)) return old;
    if (value.Has(kInteger) || !value.Has(kAnyText)) return ReportDialogError(context, Error::BadColorDescription);
    if (const auto text = TextArgument(context, value); text && *text != L"-1")
        SetDialogBackground(context, dialog, Trim<wchar_t>(*text));
    return old;
}

Value ChangeCaption(InterpreterContext& context, Dialog& dialog, Value& value) {
    Value old = PlatformText(context, ControlText(dialog.Window).substr(0, kLongestDialogCaption));
    if (OnlyAsks(value)) return old;
    if (const auto text = TextArgument(context, value))
        SetControlText(dialog.Window, text->substr(0, kLongestDialogCaption));
    return old;
}

Value DoDialogProcOptions(InterpreterContext& context, HWND window, int32_t option, Value& value) {
    Dialog* dialog = DialogOfWindow(window);
    if (!dialog) return Value(context);
    if (option == kOptionBackground) return ChangeBackground(context, *dialog, value);
    if (option == kOptionCaption) return ChangeCaption(context, *dialog, value);
    const bool isEvent = static_cast<uint32_t>(option) < dialog->EventFlags.size();
    if (!isEvent && option != kOptionDisable && option != kOptionSystemMenu)
        return ReportBadNumber(context, Error::BadDialogRequest, option);

    const auto number = IntegerArgument(context, value);
    if (!number) return Value(context);
    if (isEvent) return Value(context, ChangeEventFlag(context, *dialog, option, *number));
    return Value(context, option == kOptionDisable ? static_cast<int32_t>(ChangeDisableState(*dialog, *number))
                                                   : static_cast<int32_t>(ChangeSystemMenu(*dialog, *number)));
}

}  // namespace

BUILTIN(DialogProcOptions, Bind<DoDialogProcOptions>);

}  // namespace zor
