// AskLine and AskPassword.
#include "dialogs/ask/modal_dialog.h"
#include "dialogs/control_text.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "resources/dialog_ids.h"

namespace zor {

extern "C" INT_PTR CALLBACK GetVarBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

namespace {

/// The form of AskLine's result. The two hexadecimal forms differ in the dialog that asks.
enum class LineFormat : int32_t { Ansi, Wide, HexFromWide, HexFromAnsi };

template <typename Char>
class LineDialog final : ModalDialog {
public:
    LineDialog(InterpreterContext& context, Text<Char> title, Text<Char> prompt, Text<Char> preset)
        : ModalDialog(context), title_(title), prompt_(prompt), preset_(preset) {}
    /// The text may be a password.
    ~LineDialog() { WipeText(typed_); }

    bool Run(const Char* templateName) { return Ask(templateName, GetVarBoxProc) == kAccepted; }
    View<Char> Typed() const { return typed_; }

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_INITDIALOG) return Initialise();
        if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;

        const HWND edit = Item(IDC_ASK_TEXT);
        typed_ = ReadTextOf<Char>(edit, kMaxTextLength);
        WipePassword(edit);
        return End(LOWORD(wParam) == IDOK ? kAccepted : kCancelled);
    }

    INT_PTR Initialise() {
        Introduce(title_);
        if (kIsWide<Char> || context_.Settings.AskDialogFont == kAskGuiFont)
            UseGuiFont({IDC_ASK_PROMPT, IDC_ASK_TEXT, IDOK, IDCANCEL});
        SetTextOf<Char>(Item(IDC_ASK_PROMPT), String<Char>(Cut(prompt_, kMaxTextLength)));
        SetTextOf<Char>(Item(IDC_ASK_TEXT), String<Char>(Cut(preset_, kMaxTextLength)));
        SendTo<Char>(Item(IDC_ASK_TEXT), EM_LIMITTEXT, kMaxTextLength);
        Announce();
        return TRUE;
    }

    const Text<Char> title_, prompt_, preset_;
    String<Char> typed_;
};

/// Four digits for each unit, the low byte first.
std::string UnitsAsHex(std::wstring_view text) {
    std::string hex;
    for (const wchar_t unit : text) hex += Format("%02X%02X", LOBYTE(unit), HIBYTE(unit));
    return hex;
}

template <typename Char>
Value DoAskLine(InterpreterContext& context, Text<Char> title, Text<Char> prompt, Text<Char> preset,
                std::optional<LineFormat> chosenFormat) {
    const LineFormat format = chosenFormat.value_or(LineFormat::Ansi);
    if (format < LineFormat::Ansi || format > LineFormat::HexFromAnsi) return context.Fail(Error::BadAskLineFormat);

    Value result(context);
    LineDialog<Char> dialog(context, title, prompt, preset);
    if (!dialog.Run(LITERAL(Char, "LINEASK"))) return result;

    const UINT codePage = context.Settings.ContextCodePage;
    if (format == LineFormat::Ansi) {
        result.SetText(Convert<char>(dialog.Typed(), codePage));
    } else if (format == LineFormat::Wide) {
        result.SetText(Convert<wchar_t>(dialog.Typed(), codePage));
    } else {
        result.SetText(UnitsAsHex(Convert<wchar_t>(dialog.Typed(), codePage)));
    }
    return result;
}

/// The wide dialog also asks when only the result is wanted in UTF-16.
void ChooseAskLine(Call& call) {
    constexpr size_t kFormatArgument = 3;
    const auto format =
        static_cast<LineFormat>(call.Arguments.size() > kFormatArgument ? call.Arguments[kFormatArgument].Integer : 0);
    const bool wide = call.Unicode || format == LineFormat::Wide || format == LineFormat::HexFromWide;
    wide&& Platform.IsWinNT ? Invoke<DoAskLine<wchar_t>>(call) : Invoke<DoAskLine<char>>(call);
}

template <typename Char>
Value DoAskPassword(InterpreterContext& context, Text<Char> title, Text<Char> prompt) {
    Value result(context);
    LineDialog<Char> dialog(context, title, prompt, {});
    if (dialog.Run(LITERAL(Char, "PSWDASK"))) result.SetText(dialog.Typed());
    return result;
}

}  // namespace

BUILTIN(AskLine, Raw(ChooseAskLine));
BUILTIN(AskPassword, ByPlatform<TWINS(DoAskPassword)>);

}  // namespace zor
