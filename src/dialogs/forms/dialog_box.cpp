// DialogBox: the form that is drawn as a text file.
#include "base/paths.h"
#include "dialogs/dialog_tools.h"
#include "dialogs/forms/box_template.h"
#include "dialogs/forms/classes.h"
#include "dialogs/forms/form_window.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"

namespace zor {

extern "C" LRESULT CALLBACK MyDialogWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return FormWindow::Dispatch(window, message, wParam, lParam);
}

namespace {

constexpr char kClassName[] = "qr9wcdlg";
constexpr int kMarginColumns = 2;

std::string ValueCharacter(const FormField& button) {
    return std::string(button.Value != 0, static_cast<char>(button.Value));
}

class BoxForm final : FormWindow {
public:
    BoxForm(InterpreterContext& context, const BoxTemplate& picture)
        : FormWindow(context, picture.Fields({})), picture_(picture) {}

    bool Run(Text<char> title) {
        constexpr int kButtonRows = 2;
        const SIZE size{
            (picture_.Width() + 2 * kMarginColumns) * metrics_.CharWidth + 2 * GetSystemMetrics(SM_CXBORDER),
            (picture_.LastRow() + 1 + kButtonRows) * metrics_.RowPitch + 2 * metrics_.Border +
                GetSystemMetrics(SM_CYCAPTION)};
        return FormWindow::Run(kClassName, title, {}, size, WS_CLIPCHILDREN) != 0;
    }

private:
    bool Populate() override {
        CenterWindow(window_);
        if (!CreateButtons() || !CreateControls(FileList::Listing::ForDialogBox)) return false;
        // Here the edit field of a file list shows only a mask that the script gave.
        for (const Control& list : controls_) {
            if (list.NameBox && VariableText(list).empty()) SetTextOf<char>(list.NameBox, "");
        }
        return true;
    }

    bool CreateButtons() {
        constexpr int kButtonColumns = 10, kSpareColumnsOffset = 16;
        const int spareColumns = picture_.Width() - kSpareColumnsOffset;
        FormField button;
        button.Kind = FieldKind::PushButton;
        button.Y =
            (picture_.LastRow() + 1) * metrics_.RowPitch + 3 * metrics_.Border + GetSystemMetrics(SM_CYCAPTION) / 2;
        button.Width = kButtonColumns * metrics_.CharWidth;
        button.Height = metrics_.LineHeight;

        button.X = spareColumns / 3 * metrics_.CharWidth;
        if (!CreateChild(button, IDOK, WS_GROUP | BS_DEFPUSHBUTTON)) return false;
        button.X = (2 * spareColumns / 3 + kButtonColumns) * metrics_.CharWidth;
        if (!CreateChild(button, IDCANCEL, 0)) return false;
        SetButtonCaptions(context_, window_);
        return true;
    }

    bool Initialise(Control& control) override {
        const std::string text = VariableText(control);
        const bool isUnset = text.empty() || text == "0";
        if (control.Kind == FieldKind::Edit || control.Kind == FieldKind::VariableText) {
            SetTextOf<char>(control.Window, text);
        } else if (control.Kind == FieldKind::CheckBox) {
            Check(control, !isUnset);
        } else if (control.Kind == FieldKind::RadioButton) {
            Check(control, (isUnset && control.StartsGroup) || (!text.empty() && text[0] == control.Value));
        }
        return true;
    }

    bool Save(Control& control) override {
        if (control.Kind == FieldKind::Edit) StoreTypedText(control);
        if (control.Kind == FieldKind::CheckBox) Store(control, IsChecked(control) ? ValueCharacter(control) : "0");
        if (control.Kind == FieldKind::RadioButton && IsChecked(control)) Store(control, ValueCharacter(control));
        if (!control.Files) return true;

        // On entering a directory the outcome is its path and mask, which this kind of form does not store.
        const FileList::Outcome outcome = ChooseFile(control);
        if (outcome.Value && !HasWildcards<wchar_t>(*outcome.Value)) Store(control, ToAnsi(*outcome.Value));
        return outcome.MayClose;
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            Paint();
        } else if (message == WM_CLOSE) {
            Close();
        } else if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
            FocusFirstControl();
        } else {
            return FormWindow::OnMessage(message, wParam, lParam);
        }
        return 0;
    }

    void Paint() {
        PAINTSTRUCT painting;
        const HDC surface = BeginPaint(window_, &painting);
        const ScopeExit end([&] { EndPaint(window_, &painting); });
        const bool pretty = context_.Settings.PrettyDialogs;
        SelectObject(surface, GetStockObject(SYSTEM_FIXED_FONT));
        SetBkMode(surface, pretty ? TRANSPARENT : OPAQUE);
        SetBkColor(surface, GetSysColor(COLOR_WINDOW));
        SetTextColor(surface, pretty ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));

        // The font's own pitch need not be that of the cells in which the controls stand.
        const std::vector<int> pitches(picture_.Width(), metrics_.CharWidth);
        const int top = 4 * metrics_.Border + BaseUnits().cy / 8;
        for (int row = 0; row <= picture_.LastRow(); ++row) {
            const std::string text = picture_.PlainText(row);
            ExtTextOutA(surface, kMarginColumns * metrics_.CharWidth, top + row * metrics_.RowPitch, 0, nullptr,
                        text.c_str(), static_cast<UINT>(text.size()), pitches.data());
        }
    }

    const BoxTemplate& picture_;
    const BoxMetrics metrics_;
};

bool ReadTemplate(InterpreterContext& context, Text<char> name, BoxTemplate& picture) {
    const std::string path = FindFileOnPath(name).value_or("");
    const OwnedHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    for (char piece[kMaxTextLength];;) {
        DWORD size = 0;
        if (!file || !ReadFile(file.get(), piece, sizeof piece, &size, nullptr))
            return context.Fail(Error::BoxTemplateUnreadable);
        const BoxTemplate::Reading reading = picture.Add({piece, size});
        if (reading == BoxTemplate::Reading::TooLarge) return context.Fail(Error::BoxTooLarge);
        if (reading == BoxTemplate::Reading::Ended || size == 0) return true;
    }
}

bool RunBoxForm(InterpreterContext& context, Text<char> title, const BoxTemplate& picture) {
    const InputAllowed input(context);
    return BoxForm(context, picture).Run(title);
}

bool DoDialogBox(InterpreterContext& context, Text<char> title, Text<char> templateFile) {
    BoxTemplate picture;
    if (!ReadTemplate(context, templateFile, picture)) return false;
    if (RunBoxForm(context, title, picture)) return true;
    if (context.Failed() || context.Stop.StopFlag) return false;
    return CancelAndAllowInput(context);
}

}  // namespace

bool RegisterDialogBoxClass() {
    return RegisterDialogWindowClass(kClassName, MyDialogWndProc);
}

BUILTIN(DialogBox, Bind<DoDialogBox>);

}  // namespace zor
