#include "dialogs/engine/procedure.h"

#include "dialogs/engine/controls.h"
#include "dialogs/engine/hosted_control.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

constexpr size_t kProcedureParameters = 5;

/// The two answers of a procedure that are no result for the dialog.
constexpr int32_t kAnswerDefault = -1, kAnswerSkip = -2;

void FreezeHostedControls(const Dialog& dialog, bool freeze) {
    for (const Control& control : dialog.Controls) {
        if (control.Is(ControlType::ComControl) && dialog.Window) FreezeComControlEvents(control, freeze);
    }
}

int32_t CallWithBinder(Dialog& dialog, const UdfBinder& binder) {
    InterpreterContext& context = dialog.Context;
    const auto index = FindUdfByName(context, dialog.Procedure, kProcedureParameters);
    if (!index) return kAnswerDefault;
    const Restore hostWindow(context.Host.HostWindow, dialog.Window);
    Value result(context);
    InvokeUdf(context, *index, result, binder, CallSite::DialogProcedure);
    return ValueToInteger(context, result) ? result.Integer : kAnswerDefault;
}

int32_t RunProcedure(Dialog& dialog, DialogEvent event, const Control* control, const UdfBinder& binder) {
    InterpreterContext& context = dialog.Context;
    const Restore running(dialog.InProcedure, true);
    const Restore pump(context.Run.DialogProcFlags, kInDialogProcedure | kPumpSuspended);
    FreezeHostedControls(dialog, true);
    const ScopeExit resume([&, inputWasIgnored = context.Settings.InputIgnored] {
        // A box that the procedure showed has put the script's block back, which would lock the user out.
        if (inputWasIgnored) AllowUserInput(context, true);
        FreezeHostedControls(dialog, false);
        if (std::exchange(dialog.Disabled, DisableState::Enabled) != DisableState::Enabled && dialog.Window)
            EnableDialogWindow(dialog, true);
    });

    if (binder) return CallWithBinder(dialog, binder);
    Value arguments[kProcedureParameters] = {
        Value(context, HandleToInt(dialog.Window)), Value(context, static_cast<int32_t>(event)),
        Value(context, control ? control->Number : 0), Value(context), Value(context)};
    return CallUdfByName(context, dialog.Window, dialog.Procedure, arguments);
}

/// Makes `result` the dialog's, unless storing the values shows that the user is not done.
bool Settle(Dialog& dialog, int32_t result) {
    if (result != 0) {
        if (!SaveControlValues(dialog)) return false;
        RECT area{};
        GetWindowRect(dialog.Window, &area);
        dialog.Context.Settings.LastDialogPosition = PixelsToUnits({area.left, area.top});
    }
    dialog.Result = result;
    dialog.Ending = true;
    return true;
}

}  // namespace

Verdict CallDialogProcedure(Dialog& dialog, DialogEvent event, const Control* control, const UdfBinder& binder) {
    if (dialog.Ending) return Verdict::Ending;
    if (dialog.InProcedure) return Verdict::SkipDefault;
    const int32_t answer = RunProcedure(dialog, event, control, binder);
    if (dialog.Ending) return Verdict::Ending;

    // An Exit or an error that stopped the procedure stays in the context, for Dialog's own line.
    const int32_t result = dialog.Context.Failed() || dialog.Context.Stop.StopFlag ? 0 : answer;
    if (result == kAnswerSkip) return Verdict::SkipDefault;
    if (result == kAnswerDefault || !Settle(dialog, result)) return Verdict::DoDefault;

    // These controls go on using their window after they have sent the notification.
    if (event == DialogEvent::EditText || event == DialogEvent::DropList || event == DialogEvent::ComEvent ||
        event == DialogEvent::Spinner || event == DialogEvent::Calendar) {
        PostMessageA(dialog.Window, kCloseDialogMessage, 0, 0);
    } else if (event != DialogEvent::Start) {
        DestroyWindow(dialog.Window);
    }
    return Verdict::Ending;
}

Verdict RaiseEvent(Dialog& dialog, DialogEvent event, const Control* control) {
    return dialog.EventFlags[static_cast<size_t>(event)] ? CallDialogProcedure(dialog, event, control)
                                                         : Verdict::DoDefault;
}

void FinishDialog(Dialog& dialog, int32_t result) {
    if (!dialog.Ending && Settle(dialog, result)) DestroyWindow(dialog.Window);
}

void EnableDialogWindow(Dialog& dialog, bool enable) {
    InterpreterContext& context = dialog.Context;
    enable ? ForceForeground(context, dialog.Window, ActivationFor::Script)
           : ForceForeground(context, context.Host.MainWindow);
    uint32_t& flags = context.Run.DialogProcFlags;
    if (flags & kInDialogProcedure) flags = enable ? flags | kPumpSuspended : flags & ~kPumpSuspended;
    EnableWindow(dialog.Window, enable);
}

}  // namespace zor
