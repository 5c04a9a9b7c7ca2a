#include "base/paths.h"
#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/lists.h"
#include "dialogs/engine/spinner.h"
#include "engine/variables.h"

namespace zor {
namespace {

void Store(const Control& control, int32_t number) {
    SetVariable(control.Owner->Context, control.Variable, number);
}

void Store(const Control& control, std::wstring text) {
    InterpreterContext& context = control.Owner->Context;
    Value value = PlatformText(context, text);
    WipeText(text);
    // Moved, not copied, so that no second copy of a password stays in the heap.
    if (value.Has(kAnyText) && SetVariable(context, control.Variable, 0))
        MoveValue(context, value, *FindVariable(context, control.Variable));
}

/// The values of all checked boxes that share a variable, as bits.
int32_t CheckedBits(const Control& box) {
    int32_t bits = 0;
    for (const Control& other : box.Owner->Controls) {
        if (other.Is(ControlType::CheckBox) && other.Checked && other.SharesVariable(box)) bits |= other.ButtonValue;
    }
    return bits;
}

bool BelongsToFileList(const Control& edit) {
    return edit.Owner->FindControl(
        [&](const Control& list) { return list.Is(ControlType::FileListBox) && list.SharesVariable(edit); });
}

FileList::Outcome ChooseFile(Dialog& dialog) {
    FileList& files = *dialog.Files;
    if (!dialog.FileNameBox) return files.AcceptSelection();
    const std::wstring typed = ControlText(dialog.FileNameBox).substr(0, kMaxTextLength);
    if (!typed.empty() && !HasWildcards<wchar_t>(typed)) return files.AcceptName(typed);
    const bool newMask = typed.empty() ? dialog.Context.Settings.RequireFileSelection : typed != files.PreviousMask();
    return newMask ? files.AcceptMask(typed, typed.rfind('\\') + 1) : files.AcceptSelection();
}

bool SaveFileListSelection(const Control& list) {
    const FileList::Outcome outcome = ChooseFile(*list.Owner);
    if (outcome.Value) Store(list, *outcome.Value);
    return outcome.MayClose;
}

void SaveItemBoxSelection(const Control& list) {
    const auto items = SelectedItems(list);
    items ? Store(list, *items) : void(ReportDialogError(list.Owner->Context, Error::SelectedItemsUnreadable));
}

void SaveSpinnerPosition(const Control& spinner) {
    const auto position = SpinnerPosition(spinner);
    position ? Store(spinner, *position) : Store(spinner, std::wstring());
}

}  // namespace

bool SaveControlValues(Dialog& dialog) {
    const auto callersVariables = EnterVarFrame(dialog.Context, dialog.Variables);
    bool mayClose = true;
    for (const Control& control : dialog.Controls) {
        using enum ControlType;
        switch (control.Type) {
            case EditBox:
            case MultiLineBox:
                if (!BelongsToFileList(control)) Store(control, ControlText(control.Window));
                break;
            case DropListBox: Store(control, ControlText(control.Window)); break;
            case RadioButton:
                if (control.Checked) Store(control, control.ButtonValue);
                break;
            case CheckBox: Store(control, CheckedBits(control)); break;
            case FileListBox: mayClose = SaveFileListSelection(control); break;
            case ItemBox: SaveItemBoxSelection(control); break;
            case Calendar: Store(control, ToWide(CalendarDate(control))); break;
            case Spinner: SaveSpinnerPosition(control); break;
            default: break;
        }
    }
    return mayClose;
}

void WipePasswords(const Dialog& dialog) {
    for (const Control& edit : dialog.Controls) {
        if (edit.Is(ControlType::EditBox)) WipePassword(edit.Window);
    }
}

}  // namespace zor
