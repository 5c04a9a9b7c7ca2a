#include "files/replace_dialog.h"

#include "base/directory_search.h"
#include "engine/pump.h"
#include "engine/texts.h"
#include "files/file_times.h"
#include "files/fit_text.h"
#include "files/messages.h"
#include "interaction/dialog_support.h"
#include "interaction/event_sound.h"
#include "interaction/foreground.h"
#include "resources/replace_dialog.h"

namespace zor {
namespace {

struct Button {
    int Id;
    MessageId Caption;
    ReplaceMode Answer;
};

constexpr Button kButtons[] = {
    {IDOK, Label::OverwriteButton, ReplaceMode::Overwrite},
    {IDC_OVERWRITE_ALL, Label::OverwriteAllButton, ReplaceMode::OverwriteAll},
    {IDC_USE_NEWER, Label::UseNewerButton, ReplaceMode::UseNewer},
    {IDC_USE_NEWER_ALL, Label::UseNewerAllButton, ReplaceMode::UseNewerAll},
    {IDC_USE_OLDER, Label::UseOlderButton, ReplaceMode::UseOlder},
    {IDC_USE_OLDER_ALL, Label::UseOlderAllButton, ReplaceMode::UseOlderAll},
    {IDC_SKIP, Label::SkipButton, ReplaceMode::Skip},
    {IDCANCEL, Label::CancelButton, ReplaceMode::Cancel},
};

/// The files that the dialog is about to ask about. Its creation parameter is only the context.
template <typename Char>
struct ReplaceQuestion : SubsystemState {
    String<Char> Source, Target;
};

template <typename Char>
void ShowFile(HWND dialog, int nameId, int detailsId, const String<Char>& path) {
    if (const auto entry = FindEntry<Char>(path)) {
        const std::string details = FormatFileDateTime(entry->ftLastWriteTime) + "   " +
                                    IntToText(static_cast<int64_t>(SizeOf(*entry))) + " bytes";
        SetDlgItemTextA(dialog, detailsId, details.c_str());
    }
    const String<Char> name = FitTextToControl<Char>(GetDlgItem(dialog, nameId), path);
    ForChar<Char>(SetDlgItemTextA, SetDlgItemTextW)(dialog, nameId, name.c_str());
}

template <typename Char>
void InitDialog(InterpreterContext& context, HWND dialog) {
    CenterWindow(dialog);
    SetWindowTextA(dialog, LoadText(Label::ConfirmReplaceCaption).c_str());
    SetDlgItemTextA(dialog, IDC_TARGET_LABEL, LoadText(Label::ReplaceFile).c_str());
    SetDlgItemTextA(dialog, IDC_SOURCE_LABEL, LoadText(Label::WithFile).c_str());
    for (const Button& button : kButtons) SetDlgItemTextA(dialog, button.Id, LoadText(button.Caption).c_str());

    const auto& question = context.State<ReplaceQuestion<Char>>();
    ShowFile(dialog, IDC_TARGET_NAME, IDC_TARGET_DETAILS, question.Target);
    ShowFile(dialog, IDC_SOURCE_NAME, IDC_SOURCE_DETAILS, question.Source);

    if (context.Settings.SoundsEnabled) PlayEventSound(context, "SystemExclamation");
    if (context.Settings.DialogActivationMethod >= 1) ForceForeground(context, dialog);
}

template <typename Char>
INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WithDialogContext(dialog, message, lParam, [&](InterpreterContext& context) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            InitDialog<Char>(context, dialog);
            return TRUE;
        }
        const Button* const button = std::ranges::find(kButtons, LOWORD(wParam), &Button::Id);
        if (message != WM_COMMAND || button == std::end(kButtons)) return FALSE;
        return EndDialog(dialog, static_cast<INT_PTR>(button->Answer));
    });
}

}  // namespace

extern "C" INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleMessage<char>(dialog, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK OverwriteProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleMessage<wchar_t>(dialog, message, wParam, lParam);
}

namespace {

template <typename Char>
ReplaceMode AskUser(InterpreterContext& context, Text<Char> source, Text<Char> target) {
    if (context.Settings.LogMode) return ReplaceMode::Cancel;
    INT_PTR answer;
    {
        const InputAllowed inputAllowed(context);
        ForceForeground(context, context.Host.MainWindow);
        auto& question = context.State<ReplaceQuestion<Char>>();
        question.Source = source;
        question.Target = target;
        answer = ForChar<Char>(DialogBoxParamA, DialogBoxParamW)(
            DllInstance(), LITERAL(Char, "FILEWARN"), context.Host.HostWindow,
            ForChar<Char>(OverwriteProc, OverwriteProcW), reinterpret_cast<LPARAM>(&context));
    }
    PumpMessages(context);
    SetCursor(context.Run.CurrentCursor);
    return answer > 0 ? static_cast<ReplaceMode>(answer) : ReplaceMode::Cancel;
}

ReplaceDecision Decide(ReplaceMode mode, FileAge age) {
    using enum ReplaceMode;
    if (mode == Cancel) return ReplaceDecision::Cancel;
    const bool wanted =
        age == FileAge::SourceNewer ? mode == UseNewer || mode == UseNewerAll : mode == UseOlder || mode == UseOlderAll;
    return wanted || mode == Overwrite || mode == OverwriteAll ? ReplaceDecision::Replace : ReplaceDecision::Keep;
}

}  // namespace

template <typename Char>
ReplaceDecision ConfirmFileReplace(InterpreterContext& context, ReplaceMode& mode, Text<Char> source,
                                   Text<Char> target) {
    if (mode == ReplaceMode::OverwriteAll) return ReplaceDecision::Replace;
    if (mode == ReplaceMode::Cancel) return ReplaceDecision::Cancel;

    const FileAge age = CompareFileTimes(source, target);
    if (age == FileAge::SourceMissing) return ReplaceDecision::SourceMissing;
    if (age == FileAge::TargetMissing) return ReplaceDecision::Replace;
    if (mode != ReplaceMode::UseNewerAll && mode != ReplaceMode::UseOlderAll) mode = AskUser(context, source, target);
    return Decide(mode, age);
}
template ReplaceDecision ConfirmFileReplace(InterpreterContext&, ReplaceMode&, Text<char>, Text<char>);
template ReplaceDecision ConfirmFileReplace(InterpreterContext&, ReplaceMode&, Text<wchar_t>, Text<wchar_t>);

}  // namespace zor
