#include "diagnostics/debugger.h"

#include "diagnostics/line_report.h"
#include "diagnostics/messages.h"
#include "engine/builtin.h"
#include "engine/pump.h"
#include "engine/texts.h"
#include "engine/variables.h"
#include "interaction/foreground.h"
#include "resources/debugger_ids.h"

namespace zor {
namespace {

/// The DebugMode that also stops in skipped lines.
constexpr int32_t kAllLines = -1;

struct DebuggerState : SubsystemState {
    std::string WatchText;
    bool Started = false;
    std::optional<RECT> DialogRect;

    // What the open dialog shows.
    LineReport Shown;
    std::string NextLine;
};

void Place(HWND dialog, const DebuggerState& state) {
    constexpr int kPercentOfScreen = 95;
    RECT place;
    GetWindowRect(dialog, &place);
    OffsetRect(&place, GetSystemMetrics(SM_CXSCREEN) * kPercentOfScreen / 100 - place.right,
               GetSystemMetrics(SM_CYSCREEN) * kPercentOfScreen / 100 - place.bottom);
    place = state.DialogRect.value_or(place);
    SetWindowPos(dialog, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top, 0);
}

void Initialise(InterpreterContext& context, HWND dialog) {
    constexpr std::pair<int, MessageId> kCaptions[] = {{IDOK, Label::DebugNext},
                                                       {IDCANCEL, Label::CancelButton},
                                                       {IDC_DEBUG_RUN, Label::DebugRun},
                                                       {IDC_DEBUG_SHOW, Label::DebugShowVariable},
                                                       {IDC_DEBUG_NEXT_LABEL, Label::DebugNextStatement}};
    const auto show = [dialog](int control, const std::string& text) {
        SetDlgItemTextA(dialog, control, text.c_str());
    };
    for (const auto& [control, caption] : kCaptions) show(control, LoadText(caption));

    DebuggerState& state = context.State<DebuggerState>();
    Place(dialog, state);
    if (!std::exchange(state.Started, true)) {
        state.Shown.Text = LoadText(Label::DebugInitialized);
        show(IDC_DEBUG_VARIABLE, state.WatchText);
    }
    show(IDC_DEBUG_LAST_LINE, state.Shown.Text);
    show(IDC_DEBUG_OUTCOME, StatementText(state.Shown, false));
    show(IDC_DEBUG_NEXT_LINE, state.NextLine);
    if (const auto error = DescribeError(state.Shown)) {
        MessageBeep(MB_OK);
        show(IDC_DEBUG_ERROR, error->Heading);
    }
    if (context.Settings.DialogActivationMethod > 0) ForceForeground(context, dialog);
}

/// The field may already show `name = "value"`.
std::string NameIn(std::string_view field) {
    size_t end = 0;
    for (bool inBrackets = false; end < field.size() && (inBrackets || (field[end] != ' ' && field[end] != '='));
         end += CharLength(field, end)) {
        if (field[end] == '[' || field[end] == ']') inBrackets = field[end] == '[';
    }
    return std::string(field.substr(0, end));
}

void ShowVariable(InterpreterContext& context, HWND dialog) {
    char field[kMaxTextLength + 1] = "";
    GetDlgItemTextA(dialog, IDC_DEBUG_VARIABLE, field, sizeof field);
    const std::string name = NameIn(field);

    const Restore error(context.ErrorNumber);
    const auto value = GetVariableText(context, name);
    const std::string answer =
        value ? "= \"" + std::string(Cut<char>(*value, kMaxTextLength)) + '"' : LoadText(Label::UnknownVariable);
    SetDlgItemTextA(dialog, IDC_DEBUG_VARIABLE, (name + ' ' + answer).c_str());
}

bool Command(InterpreterContext& context, HWND dialog, int button) {
    if (button < IDOK || button > IDC_DEBUG_SHOW) return false;
    if (button != IDCANCEL) GetWindowRect(dialog, &context.State<DebuggerState>().DialogRect.emplace());
    if (button == IDC_DEBUG_RUN) context.Scope.DebugMode = 0;
    if (button == IDC_DEBUG_SHOW) {
        ShowVariable(context, dialog);
    } else {
        EndDialog(dialog, button != IDCANCEL);
    }
    return true;
}

}  // namespace

extern "C" INT_PTR CALLBACK DebugProc(HWND dialog, UINT message, WPARAM word, LPARAM parameter) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, parameter);
    auto* context = reinterpret_cast<InterpreterContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return context && Guarded(*context, [&] {
               if (message == WM_INITDIALOG) Initialise(*context, dialog);
               return message == WM_INITDIALOG || (message == WM_COMMAND && Command(*context, dialog, LOWORD(word)));
           });
}

namespace {

/// False, with the error stored, when the user cancels. A dialog that cannot be shown counts as Next.
bool RunDebugDialog(InterpreterContext& context, LineReport shown, std::string nextLine) {
    constexpr DWORD kSettleTime = 20;
    DebuggerState& state = context.State<DebuggerState>();
    state.Shown = std::move(shown);
    state.NextLine = std::move(nextLine);

    AllowUserInput(context, true);
    const bool goOn = DialogBoxParamA(DllInstance(), "DEBUG", context.Host.HostWindow, DebugProc,
                                      reinterpret_cast<LPARAM>(&context)) != 0;
    if (goOn) AllowUserInput(context, !context.Settings.InputIgnored);

    TimedWait(context, kSettleTime);
    PumpMessages(context);
    SetCursor(context.Run.CurrentCursor);
    return goOn || context.Fail(Error::Cancelled);
}

bool StopsAt(const InterpreterContext& context, uint8_t skipBits) {
    return context.Scope.DebugMode == kAllLines || (context.Scope.DebugMode != 0 && skipBits == 0);
}

int32_t DoDebug(InterpreterContext& context, int32_t mode, std::optional<Text<char>> watch) {
    constexpr size_t kLongestWatchText = 255;
    DebuggerState& state = context.State<DebuggerState>();
    if (watch) state.WatchText = Cut(*watch, kLongestWatchText);
    const int32_t previous = std::exchange(context.Scope.DebugMode, std::clamp(mode, kAllLines, 1));
    // The lines run while it was off are not shown, so the first dialog has no line text: only what this one did.
    if (previous == 0 && context.Scope.DebugMode != 0) ReportsOf(context).Stepped = LineReport::Untitled();
    return previous;
}

}  // namespace

bool DebugLineStart(InterpreterContext& context) {
    if (!StopsAt(context, context.Run.Structures.SkipBits())) return true;
    LineReport& stepped = ReportsOf(context).Stepped;
    if (!RunDebugDialog(context, stepped, context.Run.CurrentLine)) return false;
    stepped = LineReport::Beginning(context);
    return true;
}

void DebugCall(InterpreterContext& context, const LineReport& call) {
    if (context.Scope.DebugMode != 0) RunDebugDialog(context, call, context.Run.CurrentLine);
}

void DebugEndOfJob(InterpreterContext& context, const LineReport& last) {
    if (context.Scope.DebugMode == 0) return;
    const Restore error(context.ErrorNumber);  // there is nothing left to cancel
    RunDebugDialog(context, last, EndOfJobText());
}

BUILTIN(Debug, Bind<DoDebug>);

}  // namespace zor
