// The window of a Dialog in format 4.0 or 5.0.
#include "dialogs/old_dialog.h"

#include "dialogs/control_text.h"
#include "dialogs/forms/classes.h"
#include "dialogs/forms/ctl3d.h"
#include "dialogs/forms/form_window.h"
#include "dialogs/forms/old_definition.h"
#include "dialogs/list_items.h"
#include "dialogs/messages.h"
#include "engine/variables.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"

namespace zor {

extern "C" LRESULT CALLBACK MyDialogWndProc2(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return FormWindow::Dispatch(window, message, wParam, lParam);
}

namespace {

constexpr char kClassName[] = "qr0wcdl2";
constexpr int kCloseBoxId = 0;

bool LiesOnScreen(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame.left >= 0 && frame.top >= 0 && frame.right <= GetSystemMetrics(SM_CXSCREEN) &&
           frame.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

class OldForm final : FormWindow {
public:
    OldForm(InterpreterContext& context, const OldDefinition& definition)
        : FormWindow(context, definition.Fields), definition_(definition), ctl3d_(context) {}

    int32_t Run() {
        const int32_t result =
            FormWindow::Run(kClassName, definition_.Caption, definition_.Position, definition_.Size, 0);
        return selectionLost_ ? context_.FailIfClear(Error::SelectedItemsUnreadable) : result;
    }

private:
    // Creating the controls.

    bool Populate() override {
        if (!LiesOnScreen(window_)) CenterWindow(window_);
        if (!CreateControls(FileList::Listing::ForDialog)) return false;

        // A push button that starts with the focus answers to Enter.
        const Control* const first = FirstToFocus();
        if (first && first->Kind == FieldKind::PushButton)
            SendMessageA(first->Window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return true;
    }

    DWORD StyleOf(const FormField& field) const override {
        const bool multiple = field.Kind == FieldKind::ItemBox && context_.Settings.ItemBoxExtendedSelection;
        return FormWindow::StyleOf(field) | (field.Kind == FieldKind::Edit ? ES_AUTOHSCROLL : 0) |
               (multiple ? LBS_MULTIPLESEL : 0);
    }

    int IdOf(const Control& control) const override {
        if (control.Kind == FieldKind::PushButton && control.Value == 1) return IDOK;
        if (control.Kind == FieldKind::PushButton && control.Value == 0) return IDCANCEL;
        return FormWindow::IdOf(control);
    }

    bool Initialise(Control& control) override {
        if (control.Kind == FieldKind::ItemBox && context_.Settings.AskDialogFont == kAskFixedFont) {
            SetStockFont(control.Window, SYSTEM_FIXED_FONT);
        } else if (context_.Settings.DialogGuiFont && Platform.HasNewShell) {
            SetStockFont(control.Window, DEFAULT_GUI_FONT);
        }
        ctl3d_.Subclass(control.Window);

        switch (control.Kind) {
            case FieldKind::Label: break;
            case FieldKind::PushButton: CaptionStandardButton(control); break;
            case FieldKind::ItemBox: FillItemBox(control); break;
            case FieldKind::RadioButton:
            case FieldKind::CheckBox: CheckByVariable(control); break;
            case FieldKind::VariableText:
                if (ValueOf(control)) SetTextOf<char>(control.Window, VariableText(control));
                break;
            case FieldKind::Edit: FillEditBox(control); break;
            case FieldKind::FileList:
                if (!ValueOf(control)) Store(control, "");
                break;
        }
        return !context_.Failed();
    }

    /// Null when the variable does not exist or was never assigned.
    const VariableRecord* ValueOf(const FormField& field) const {
        const VariableRecord* const variable = FindVariable(context_, field.Variable);
        return variable && !variable->Has(kDeclared) ? variable : nullptr;
    }

    void CaptionStandardButton(const Control& button) {
        const int id = IdOf(button);
        if (id < kFirstFieldId && (button.Caption.empty() || EqualNoCase<char>(button.Caption, "DEFAULT")))
            SetControlText(button.Window, ButtonCaption(context_, id));
    }

    void CheckByVariable(const Control& button) {
        if (!ValueOf(button)) Store(button, 0);
        const int32_t number = TextToInt<char>(VariableText(button));
        Check(button, button.Kind == FieldKind::CheckBox
                          ? (button.Value & static_cast<int16_t>(number)) != 0
                          : button.Value == number || (number == 0 && button.StartsGroup));
    }

    void FillEditBox(const Control& edit) {
        if (ValueOf(edit)) {
            SetTextOf<char>(edit.Window, VariableText(edit));
        } else {
            Store(edit, "");
        }
    }

    void FillItemBox(const Control& list) {
        std::vector<std::string> items{"Error:", list.Variable, "not defined."};
        if (const VariableRecord* const variable = ValueOf(list)) {
            const std::optional<std::string> text = ValueText(context_, *variable);
            if (!text) return void(context_.Fail(Error::NotConvertibleToString));
            items = SplitForListBox<char>(*text, "\t");
        } else {
            Store(list, "");
        }
        for (const std::string& item : items) AddListItem<char>(list.Window, item);
    }

    // Working with the form.

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        constexpr WPARAM kCommandBits = 0xFFF0;
        switch (message) {
            case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
            case WM_SYSCOMMAND:
                if ((wParam & kCommandBits) == SC_MINIMIZE) RememberFocus();
                if ((wParam & kCommandBits) != SC_CLOSE) break;
                PostMessageA(window_, WM_COMMAND, kCloseBoxId, 0);
                return 0;
            case WM_COMMAND:
                if (LOWORD(wParam) != kCloseBoxId) break;
                Close();
                return 0;
        }
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            if (const HBRUSH brush = ctl3d_.ControlColor(message, wParam, lParam))
                return reinterpret_cast<LRESULT>(brush);
        }
        return FormWindow::OnMessage(message, wParam, lParam);
    }

    void OnActivate(bool active) {
        if (IsIconic(window_)) return;
        if (!active) return RememberFocus();
        SetFocus(focus_ ? focus_ : window_);
    }

    void RememberFocus() {
        if (IsChild(window_, GetFocus())) focus_ = GetFocus();
    }

    // Ending.

    void Accept(int32_t result) override {
        RECT frame{};
        GetWindowRect(window_, &frame);
        context_.Settings.LastDialogPosition = InDialogUnits({frame.left, frame.top});
        for (const Control& control : controls_) {
            if (control.Kind == FieldKind::CheckBox) Store(control, 0);
        }
        FormWindow::Accept(result);
    }

    bool Save(Control& control) override {
        if (control.Kind == FieldKind::Edit) StoreTypedText(control);
        if (control.Kind == FieldKind::ItemBox) SaveItemBox(control);
        if (control.Kind == FieldKind::RadioButton && IsChecked(control)) Store(control, control.Value);
        if (control.Kind == FieldKind::CheckBox && IsChecked(control))
            Store(control, TextToInt<char>(VariableText(control)) | control.Value);
        if (!control.Files) return true;

        control.KnownMask = control.Files->PreviousMask();
        const FileList::Outcome outcome = ChooseFile(control);
        if (outcome.Value) Store(control, ToAnsi(*outcome.Value));
        return outcome.MayClose;
    }

    void SaveItemBox(const Control& list) {
        constexpr size_t kMostItems = 101, kLongestItem = 1280;
        auto items = SelectedListItems<char>(list.Window);
        if (!items || items->size() > kMostItems) {
            selectionLost_ = true;
            return;
        }
        std::erase_if(*items, [](const std::string& item) { return item.size() > kLongestItem; });
        Store(list, JoinListItems<char>(*items, "\t"));
    }

    const OldDefinition& definition_;
    const Ctl3d ctl3d_;
    HWND focus_ = nullptr;
    bool selectionLost_ = false;  // reported at the end, so that the other controls are still saved
};

int32_t RunOldForm(InterpreterContext& context, const OldDefinition& definition) {
    const InputAllowed input(context);
    const ScopeExit useUpCaptions([&] { context.Settings.ButtonNameOverrides = {}; });
    return OldForm(context, definition).Run();
}

}  // namespace

int32_t DoOldDialog(InterpreterContext& context, Text<char> name) {
    OldDefinition definition;
    if (!ReadOldDefinition(context, name, definition)) return 0;
    const int32_t result = RunOldForm(context, definition);
    if (result == 0 && !context.Failed()) return CancelAndAllowInput(context);
    return result;
}

bool RegisterOldDialogClass() {
    return RegisterDialogWindowClass(kClassName, MyDialogWndProc2);
}

}  // namespace zor
