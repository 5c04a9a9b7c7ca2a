// AskTextBox.
#include "dialogs/ask/modal_dialog.h"
#include "engine/builtin.h"
#include "resources/dialog_ids.h"

namespace zor {

extern "C" INT_PTR CALLBACK AskTextBoxDlg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK AskTextBoxDlgW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

namespace {

enum TextBoxFlag : uint32_t { kNoWordWrap = 1, kStartUnselected = 2 };

/// The dialog manager selects the text after it has given the focus, so undoing that has to wait.
constexpr UINT kUnselectMessage = 2027;

template <typename Char>
class TextBoxDialog final : ModalDialog {
public:
    TextBoxDialog(InterpreterContext& context, Text<Char> title, Text<Char> prompt, Text<Char> preset, uint32_t flags)
        : ModalDialog(context), title_(title), prompt_(prompt), preset_(preset), flags_(flags) {}

    String<Char> Run() {
        Ask(flags_ & kNoWordWrap ? LITERAL(Char, "ASKTEXTBOX_NOWRAP") : LITERAL(Char, "ASKTEXTBOX_WRAP"),
            ForChar<Char>(AskTextBoxDlg, AskTextBoxDlgW));
        return std::move(typed_);
    }

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_INITDIALOG: return Initialise();
            case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
            case WM_SIZE:
                if (IsShownSize(wParam)) LayOut(LOWORD(lParam), HIWORD(lParam));
                return FALSE;
            case kUnselectMessage:
                SendTo<Char>(Item(IDC_ASK_TEXT), EM_SETSEL, -1, -1);
                SendTo<Char>(Item(IDC_ASK_TEXT), EM_SCROLLCARET);
                return TRUE;
            default: return FALSE;
        }
    }

    INT_PTR Initialise() {
        Introduce(title_);
        TakeChosenPlace();
        if (kIsWide<Char> || context_.Settings.AskDialogFont == kAskGuiFont)
            UseGuiFont({IDC_ASK_PROMPT, IDC_ASK_TEXT, IDOK, IDCANCEL});
        SetTextOf<Char>(Item(IDC_ASK_PROMPT), String<Char>(Cut(prompt_, kMaxTextLength)));
        SendTo<Char>(Item(IDC_ASK_TEXT), EM_LIMITTEXT, 0);  // as much as the control can hold
        SetTextOf(Item(IDC_ASK_TEXT), preset_);
        Announce();
        return TRUE;
    }

    INT_PTR OnCommand(int control, int notification) {
        if (control == IDC_ASK_TEXT && notification == EN_SETFOCUS && (flags_ & kStartUnselected)) {
            flags_ &= ~kStartUnselected;
            PostMessageA(window_, kUnselectMessage, 0, 0);
        }
        if (control == IDCANCEL) return End(kCancelled);
        if (control != IDOK) return FALSE;
        typed_ = ReadTextOf<Char>(Item(IDC_ASK_TEXT));
        return End(kAccepted);
    }

    void LayOut(int width, int height) {
        constexpr int kRoomAroundText = 160;
        const RECT prompt = PlaceOf(IDC_ASK_PROMPT);
        Stretch(IDC_ASK_PROMPT, width, prompt.bottom - prompt.top);
        Stretch(IDC_ASK_TEXT, width, height - kRoomAroundText);
        PlaceButtons(width, height);
    }

    const Text<Char> title_, prompt_, preset_;
    uint32_t flags_;
    String<Char> typed_;
};

template <typename Char>
String<Char> DoAskTextBox(InterpreterContext& context, Text<Char> title, Text<Char> prompt, Text<Char> preset,
                          uint32_t flags) {
    return TextBoxDialog<Char>(context, title, prompt, preset, flags).Run();
}

}  // namespace

BUILTIN(AskTextBox, ByPlatform<TWINS(DoAskTextBox)>);

}  // namespace zor
