#include "dialogs/engine/notifications.h"

#include <commctrl.h>

#include "dialogs/engine/controls.h"
#include "dialogs/engine/procedure.h"

namespace zor {
namespace {

Verdict Raise(const Control& control, DialogEvent event) {
    return RaiseEvent(*control.Owner, event, &control);
}

void OnEdit(const Control& edit, WORD notification) {
    if (notification == EN_SETFOCUS) SetEditSelection(edit);
    if (notification == EN_KILLFOCUS) Send(edit.Window, EM_SETSEL, 0, 0);
    if (notification == EN_CHANGE) Raise(edit, DialogEvent::EditText);
}

void OnCheckableClicked(Control& button) {
    const bool isRadio = button.Is(ControlType::RadioButton);
    SetChecked(button, isRadio || !Send(button.Window, BM_GETCHECK));
    if (Raise(button, isRadio ? DialogEvent::RadioButton : DialogEvent::CheckBox) != Verdict::Ending)
        ShowChecks(button);
}

void OnPushButtonClicked(const Control& button) {
    UpdateWindow(button.Window);  // so that it does not look pushed all through the procedure
    if (Raise(button, DialogEvent::PushButton) == Verdict::DoDefault) FinishDialog(*button.Owner, button.ButtonValue);
}

void OnListBox(const Control& list, WORD notification) {
    if (notification != LBN_SELCHANGE && notification != LBN_DBLCLK) return;
    const bool doubleClicked = notification == LBN_DBLCLK;
    if (list.Is(ControlType::ItemBox)) {
        Raise(list, doubleClicked ? DialogEvent::ItemDoubleClick : DialogEvent::ItemSelect);
    } else if (Raise(list, doubleClicked ? DialogEvent::FileDoubleClick : DialogEvent::FileSelect) != Verdict::Ending) {
        if (auto& files = list.Owner->Files) files->Browse(doubleClicked);
    }
}

void OnDropList(Control& list, WORD notification) {
    const bool typed = notification == CBN_EDITCHANGE;
    if (!typed && notification != (list.HasStyle(kStyleListOnly) ? CBN_SELCHANGE : CBN_SELENDOK)) return;
    list.LastEventWasTyping = typed;
    Raise(list, DialogEvent::DropList);
}

bool CanBePressed(const Control* button) {
    return button && (GetWindowLongA(button->Window, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

const Control* ButtonForKey(Dialog& dialog, WORD id) {
    if (id == IDCANCEL) return CanBePressed(dialog.CancelButton) ? dialog.CancelButton : nullptr;
    return dialog.FindControl([](const Control& button) { return button.ShownAsDefault && CanBePressed(&button); });
}

}  // namespace

void OnDialogCommand(Dialog& dialog, WORD id, WORD notification, HWND sender) {
    if (id == IDOK || id == IDCANCEL) {
        if (const Control* button = ButtonForKey(dialog, id)) OnPushButtonClicked(*button);
        return;
    }
    Control* control = sender ? dialog.ControlById(id) : nullptr;
    if (!control || !control->Window) return;

    const bool clicked = notification == BN_CLICKED;
    if (control->IsEdit()) return OnEdit(*control, notification);
    if (control->IsListBox()) return OnListBox(*control, notification);
    if (control->Is(ControlType::DropListBox)) return OnDropList(*control, notification);
    if (control->IsPushButton() && clicked) return OnPushButtonClicked(*control);
    if (control->Is(ControlType::RadioButton, ControlType::CheckBox) && clicked) return OnCheckableClicked(*control);
    if (control->Is(ControlType::Spinner) && notification == EN_CHANGE) Raise(*control, DialogEvent::Spinner);
}

void OnDialogNotify(Dialog& dialog, const NMHDR& notification) {
    Control* calendar = dialog.ControlById(notification.idFrom);
    const bool wanted = dialog.EventFlags[static_cast<size_t>(DialogEvent::Calendar)];
    if (!wanted || !calendar || !calendar->Is(ControlType::Calendar)) return;
    if (notification.code != MCN_SELECT && notification.code != MCN_SELCHANGE) return;

    // A click is reported as a change and then a selection, and should be one event.
    calendar->SelectionPending = notification.code == MCN_SELCHANGE && !calendar->SelectionPending;
    if (!calendar->SelectionPending) Raise(*calendar, DialogEvent::Calendar);
}

}  // namespace zor
