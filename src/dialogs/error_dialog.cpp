// The error dialog and its traceback.
#include "base/paths.h"
#include "dialogs/list_items.h"
#include "dialogs/messages.h"
#include "dialogs/web_page.h"
#include "engine/functions.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "engine/traceback.h"
#include "files/fit_text.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"
#include "resources/dialog_ids.h"

namespace zor {
namespace {

struct ErrorDialogState : SubsystemState {
    bool WebButtonShown = false;
};

/// No file and line 0 when no line has run.
SourceLocation FailingPlace(const InterpreterContext& context) {
    const ScriptPosition& line = context.Run.LastLine;
    return line.Buffer && line.Offset >= 0 ? OffsetToFileLine(context, line) : SourceLocation{};
}

/// The dialog procedure's answer says that the focus is placed.
INT_PTR Present(InterpreterContext& context, HWND dialog) {
    CenterWindow(dialog);
    BringDialogForward(context, dialog);
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
}

INT_PTR InitialiseTraceback(InterpreterContext& context, HWND dialog) {
    const HWND list = GetDlgItem(dialog, IDC_TRACEBACK_LIST);
    SetTextOf<char>(dialog, LoadText(Label::TracebackCaption));
    SetStockFont(list, SYSTEM_FIXED_FONT);

    AddListItem<char>(list, Format("%3s %-14s %6s %-32s %s", "#", "Type", "Line#", "Error Line", "Source File"));
    AddListItem<char>(list, "");
    const size_t depth = context.Run.Structures.Depth();
    for (size_t frame = 0; frame < depth; ++frame)
        AddListItem<char>(list, DescribeStructFrame(context, frame, FrameFormat::Columns));
    const SourceLocation place = FailingPlace(context);
    AddListItem<char>(list, FormatTracebackColumns(depth + 1, "<error>", place.Line ? IntToText(place.Line) : "",
                                                   context.Errors.ErrorLineText, place.File));

    SetButtonCaptions(context, dialog);
    PlayDialogSound(context, "SystemAsterisk");
    return Present(context, dialog);
}

/// Two lines say where the error lies: the first what its line number counts in, the second what holds that.
void ShowFailingPlace(InterpreterContext& context, HWND dialog) {
    constexpr int32_t kNoLineRecords = -1, kInexactRecord = 0;
    const SourceLocation place = FailingPlace(context);
    const UdfRecord* const function = RunningUdf(context);
    const std::string routine = function ? LoadText(Label::Routine) + " \"" + std::string(function->Name()) + '"' : "";
    const auto phrase = [](MessageId word, const std::string& what) {
        return what.empty() ? what : LoadText(word) + ' ' + what;
    };

    const bool countsInFile = place.RecordKind != kNoLineRecords;
    std::string first = phrase(Label::InPlace, place.File);
    if (place.Line != 0) {
        first = phrase(place.RecordKind == kInexactRecord ? Label::NearLine : Label::OnLine, IntToText(place.Line));
        const std::string unit = phrase(Label::LineOf, countsInFile ? place.File : routine);
        if (!unit.empty()) first += ' ' + unit;
    }
    const std::string second = phrase(Label::InPlace, countsInFile ? routine : place.File);

    for (const auto& [id, text] : {std::pair{IDC_ERROR_PLACE, first}, {IDC_ERROR_CONTAINER, second}}) {
        const HWND control = GetDlgItem(dialog, id);
        SetTextOf<char>(control, FitTextToControl<char>(control, text));
    }
}

void CaptionErrorButtons(InterpreterContext& context, HWND dialog) {
    const auto caption = [dialog](int id, MessageId text) { SetDlgItemTextA(dialog, id, LoadText(text).c_str()); };
    caption(IDC_ERROR_MORE, Label::MoreInfoButton);
    caption(IDC_ERROR_TRACEBACK, Label::TracebackButton);
    caption(IDC_ERROR_WEB_PAGE, Label::WebPageButton);
    if (!GetDlgItem(dialog, IDCANCEL)) return SetButtonCaptions(context, dialog);
    caption(IDOK, Label::ContinueButton);
    caption(IDCANCEL, Label::ExitButton);
}

INT_PTR InitialiseErrorDialog(InterpreterContext& context, HWND dialog) {
    constexpr size_t kLongestHostTitle = 499;
    const auto set = [dialog](int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); };
    const std::string heading = LoadText(Label::ErrorHeading);
    SetTextOf<char>(dialog, heading + "  " + ReadTextOf<char>(context.Host.MainWindow, kLongestHostTitle));
    set(IDC_ERROR_LABEL, heading);
    set(IDC_ERROR_SCRIPT, context.Run.CurrentScriptFile);
    set(IDC_ERROR_MESSAGE, context.Errors.ErrorMessageText);
    set(IDC_ERROR_LINE, context.Errors.ErrorLineText);
    set(IDC_ERROR_VERSION,
        context.Host.AboutProductLine + '\n' + LoadText(Label::VersionHeading) + ' ' + LoadText(Label::EngineVersion));
    ShowFailingPlace(context, dialog);

    CaptionErrorButtons(context, dialog);
    if (!context.State<ErrorDialogState>().WebButtonShown) ShowWindow(GetDlgItem(dialog, IDC_ERROR_WEB_PAGE), SW_HIDE);
    EnableWindow(GetDlgItem(dialog, IDC_ERROR_MORE), !context.Errors.ExtraErrorInfo.empty());
    return Present(context, dialog);
}

void ShowMoreInformation(const InterpreterContext& context, HWND dialog) {
    const std::string information = context.Errors.ExtraErrorInfo;
    if (information.empty()) return;
    MessageBoxA(dialog, information.c_str(), LoadText(Label::MoreInfoCaption).c_str(),
                MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

}  // namespace

extern "C" INT_PTR CALLBACK StackInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WithDialogContext(dialog, message, lParam, [&](InterpreterContext& context) -> INT_PTR {
        if (message == WM_INITDIALOG) return InitialiseTraceback(context, dialog);
        return message == WM_COMMAND && LOWORD(wParam) != IDC_TRACEBACK_LIST && EndDialog(dialog, IDOK);
    });
}

extern "C" INT_PTR CALLBACK ErrorMsgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WithDialogContext(dialog, message, lParam, [&](InterpreterContext& context) -> INT_PTR {
        if (message == WM_INITDIALOG) return InitialiseErrorDialog(context, dialog);
        if (message != WM_COMMAND) return FALSE;
        switch (LOWORD(wParam)) {
            case IDC_ERROR_LINE: return FALSE;
            case IDC_ERROR_MORE: ShowMoreInformation(context, dialog); return TRUE;
            case IDC_ERROR_TRACEBACK:
                // Input is allowed already, and must stay so while this dialog is up.
                ForceForeground(context, context.Host.MainWindow);
                RunTemplate(context, "STACKINFO", context.Host.HostWindow, StackInfoProc);
                SetForegroundWindow(dialog);
                return TRUE;
            default: return EndDialog(dialog, LOWORD(wParam));
        }
    });
}

bool RunErrorDialog(InterpreterContext& context, bool mayContinue) {
    const InputAllowed input(context);
    PlayErrorSound(context);
    ForceForeground(context, context.Host.MainWindow);
    const auto browser = context.Settings.ErrorHelpEnabled ? FindBrowserCommand() : std::nullopt;
    const Restore webButton(context.State<ErrorDialogState>().WebButtonShown, browser.has_value());

    const INT_PTR answer =
        RunTemplate(context, mayContinue ? "ERRORMSGB" : "ERRORMSG", context.Host.HostWindow, ErrorMsgProc);
    if (answer == IDC_ERROR_WEB_PAGE && browser) OpenWebPage(context, *browser, context.Settings.ErrorHelpAddress);
    return mayContinue && answer == IDOK;
}

}  // namespace zor
