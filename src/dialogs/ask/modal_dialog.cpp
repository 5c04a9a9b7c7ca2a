#include "dialogs/ask/modal_dialog.h"

#include "dialogs/messages.h"
#include "engine/pump.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

constexpr UINT kQuietly = SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

INT_PTR ModalDialog::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WithDialogContext(window, message, lParam, [&](InterpreterContext& context) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            ModalDialog* const opening = std::exchange(context.State<OpeningDialog<ModalDialog>>().Next, nullptr);
            if (!opening) return EndDialog(window, kFailed);
            opening->window_ = window;
            SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(opening));
        }
        auto* const dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrA(window, DWLP_USER));
        return dialog ? dialog->OnMessage(message, wParam, lParam) : FALSE;
    });
}

template <typename Char>
ModalDialog::Outcome ModalDialog::Show(const Char* templateName, DLGPROC procedure) {
    const InputAllowed input(context_);
    ForceForeground(context_, context_.Host.MainWindow);
    const Restore opening(context_.State<OpeningDialog<ModalDialog>>().Next, this);
    const INT_PTR outcome = RunTemplate(context_, templateName, context_.Host.HostWindow, procedure);
    // The system answers 0, like Cancel, when the owner is no window.
    return window_ ? static_cast<Outcome>(outcome) : kFailed;
}
template ModalDialog::Outcome ModalDialog::Show(const char*, DLGPROC);
template ModalDialog::Outcome ModalDialog::Show(const wchar_t*, DLGPROC);

template <typename Char>
ModalDialog::Outcome ModalDialog::Ask(const Char* templateName, DLGPROC procedure) {
    constexpr DWORD kRepaintTime = 20;
    const Outcome outcome = Show(templateName, procedure);
    if (outcome == kFailed) {
        context_.FailIfClear(Error::DialogCreationFailed);
        return outcome;
    }

    TimedWait(context_, kRepaintTime);
    PumpMessages(context_);
    SetCursor(context_.Run.CurrentCursor);
    if (outcome == kCancelled) context_.Fail(Error::Cancelled);
    return outcome;
}
template ModalDialog::Outcome ModalDialog::Ask(const char*, DLGPROC);
template ModalDialog::Outcome ModalDialog::Ask(const wchar_t*, DLGPROC);

template <typename Char>
void ModalDialog::Introduce(Text<Char> title) {
    SetButtonCaptions(context_, window_);
    SetTextOf<Char>(window_, String<Char>(Cut(title, kMaxTextLength)));
    CenterWindow(window_);
}
template void ModalDialog::Introduce(Text<char>);
template void ModalDialog::Introduce(Text<wchar_t>);

void ModalDialog::Announce() {
    PlayDialogSound(context_, "SystemQuestion");
    BringDialogForward(context_, window_);
}

void ModalDialog::UseGuiFont(std::initializer_list<int> controls) {
    for (const int control : controls) SetStockFont(Item(control), DEFAULT_GUI_FONT);
}

void ModalDialog::TakeChosenPlace() {
    constexpr int kWholeScreen = 1000;
    const RECT chosen = std::exchange(context_.Settings.NextAskDialogRect, {});
    if (chosen.right < 1 || chosen.bottom < 1) return;

    const auto pixels = [](LONG edge, int metric) {
        return std::clamp(MulDiv(edge, GetSystemMetrics(metric), kWholeScreen), SHRT_MIN, SHRT_MAX);
    };
    const int left = pixels(chosen.left, SM_CXSCREEN), top = pixels(chosen.top, SM_CYSCREEN);
    SetWindowPos(window_, nullptr, left, top, pixels(chosen.right, SM_CXSCREEN) - left,
                 pixels(chosen.bottom, SM_CYSCREEN) - top, kQuietly);
}

void ModalDialog::Stretch(int control, int clientWidth, int height) {
    constexpr int kMargins = 18;
    SetWindowPos(Item(control), nullptr, 0, 0, std::max(clientWidth - kMargins, 0), std::max(height, 0),
                 kQuietly | SWP_NOMOVE | SWP_NOCOPYBITS);
}

void ModalDialog::PlaceButtons(int clientWidth, int clientHeight) {
    constexpr int kRowHeight = 42;
    const RECT ok = PlaceOf(IDOK), cancel = PlaceOf(IDCANCEL);
    const int left = (clientWidth - (cancel.right - ok.left)) / 2, top = clientHeight - kRowHeight;
    constexpr UINT kMove = kQuietly | SWP_NOSIZE | SWP_NOCOPYBITS;
    SetWindowPos(Item(IDOK), nullptr, left, top, 0, 0, kMove);
    SetWindowPos(Item(IDCANCEL), nullptr, left + cancel.left - ok.left, top, 0, 0, kMove);
}

RECT ModalDialog::PlaceOf(int control) const {
    RECT place{};
    GetWindowRect(Item(control), &place);
    return place;
}

}  // namespace zor
