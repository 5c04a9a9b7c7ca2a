#include "dialogs/engine/spinner.h"

#include <commctrl.h>

#include <cwchar>

#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/subclass.h"

namespace zor {
namespace {

bool BeginsWithSign(std::wstring_view text) {
    return text.starts_with('+') || text.starts_with('-');
}

/// Unlike TextToInt it does not wrap, so that no huge number passes for one within the range.
int32_t SaturatedValue(std::wstring_view text) {
    return std::wcstol(std::wstring(text).c_str(), nullptr, 10);
}

/// The field as it stands, without the correction that reading it in the usual way brings.
struct Typed {
    explicit Typed(const Control& spinner) {
        const LRESULT length = PassOn(spinner, {WM_GETTEXTLENGTH, 0, 0});
        Content = ReceiveText(length, [&](void* buffer) {
            PassOn(spinner, {WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(buffer)});
        });
        Send(spinner.Window, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), &End);
    }

    std::wstring Content;
    DWORD Start = 0, End = 0;  // of the selection
};

/// Keeps a sign in front and the digits behind it. False for a character that has no place in a number.
bool PrepareForCharacter(const Control& spinner, wchar_t character) {
    const Typed typed(spinner);
    const bool isSigned = BeginsWithSign(typed.Content);
    if (BeginsWithSign({&character, 1})) {
        if (isSigned || typed.Start != 0) Send(spinner.Window, EM_SETSEL, 0, isSigned ? 1 : 0);
        return true;
    }
    if (IsDigit(character) && isSigned && typed.End == 0) Send(spinner.Window, EM_SETSEL, 1, 1);
    return IsDigit(character) || character < ' ';
}

template <typename Char>
bool PrepareForPaste(const Control& spinner) {
    constexpr UINT kFormat = ForChar<Char>(CF_TEXT, CF_UNICODETEXT);
    if (!IsClipboardFormatAvailable(kFormat) || !OpenClipboard(spinner.Window)) return false;
    const ScopeExit close([] { CloseClipboard(); });

    String<Char> number;
    if (const LockedGlobal<Char> source(GetClipboardData(kFormat)); source)
        number = UpToTerminator(source.get(), source.size());
    std::erase_if(number, IsBlank<Char>);
    if (number.empty() || !IsIntegerText<Char>(number)) return false;
    const Typed typed(spinner);
    if (!IsDigit(number[0]) && (typed.Start != 0 || (typed.End == 0 && BeginsWithSign(typed.Content)))) return false;

    // The edit control pastes from the clipboard, so the copy without blanks has to be there.
    OwnedGlobal block(GlobalAlloc(GHND, (number.size() + 1) * sizeof(Char)));
    if (!block) return false;
    number.copy(LockedGlobal<Char>(block.get()).get(), number.size());
    return EmptyClipboard() && SetClipboardData(kFormat, block.get()) && block.release();
}

/// Whoever reads a number outside the range finds the nearer limit, and so does the user.
LRESULT GetTextWithinRange(const Control& spinner, const ControlMessage& message) {
    const LRESULT length = PassOn(spinner, message);
    if (length == 0) return 0;
    const LRESULT range = Send(spinner.Arrows, UDM_GETRANGE);
    const auto [low, high] =
        std::minmax<int32_t>({static_cast<int16_t>(LOWORD(range)), static_cast<int16_t>(HIWORD(range))});
    const int32_t value = SaturatedValue(Typed(spinner).Content);
    if (value >= low && value <= high) return length;

    const std::wstring limit = ToWide(IntToText(std::clamp(value, low, high)));
    SetControlText(spinner.Window, limit);
    return AnswerGetText(message, limit);
}

LRESULT SpinnerEditProc(Control& spinner, const ControlMessage& message) {
    if (message.Id == WM_GETTEXT) return GetTextWithinRange(spinner, message);
    if (message.Id == WM_CHAR && !PrepareForCharacter(spinner, static_cast<wchar_t>(message.First))) return 0;
    if (message.Id == WM_PASTE && !ForPlatform(PrepareForPaste<char>, PrepareForPaste<wchar_t>)(spinner)) return 0;
    return PassOn(spinner, message);
}

bool CreateArrows(Control& spinner) {
    constexpr DWORD kInherited = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_GROUP;
    constexpr DWORD kBehaviour = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    InitCommonControls();
    const Restore narrower(spinner.Size.x, spinner.Size.x / 3);
    spinner.Arrows = CreateControlWindow(spinner, UPDOWN_CLASSA, {},
                                         (InitialWindowStyle(spinner) & kInherited) | kBehaviour, WS_EX_CLIENTEDGE);
    if (spinner.Arrows) Send(spinner.Arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(spinner.Window));
    return spinner.Arrows;
}

}  // namespace

bool CompleteSpinner(Control& spinner, std::wstring_view range) {
    InterpreterContext& context = spinner.Owner->Context;
    std::array<int32_t, 3> numbers{-16383, 16383, 1};
    const auto parts = SplitAt(range, '|');
    for (size_t index = 0; index < std::min(parts.size(), numbers.size()); ++index) {
        if (!IsIntegerText(parts[index])) return ReportDialogError(context, Error::BadSpinnerRange, spinner.Variable);
        numbers[index] = SaturatedValue(parts[index]);
    }
    const auto [minimum, maximum, increment] = numbers;
    if (!std::in_range<int16_t>(minimum) || !std::in_range<int16_t>(maximum) || std::abs(maximum - minimum) > UD_MAXVAL)
        return ReportDialogError(context, Error::SpinnerRangeTooLarge, spinner.Variable);
    const std::wstring_view start = TrimLeft<wchar_t>(spinner.Caption);
    if (!IsIntegerText(start)) return ReportDialogError(context, Error::BadSpinnerPosition, ScriptText(context, start));

    if (!CreateArrows(spinner)) return false;
    SubclassControl<SpinnerEditProc>(spinner);
    const UDACCEL step{0, static_cast<UINT>(increment)};
    Send(spinner.Arrows, UDM_SETRANGE, 0, MAKELPARAM(maximum, minimum));
    Send(spinner.Arrows, UDM_SETACCEL, 1, &step);
    Send(spinner.Arrows, UDM_SETPOS, 0, MAKELPARAM(start.empty() ? minimum : TextToInt(start), 0));
    return true;
}

std::optional<int32_t> SpinnerPosition(const Control& spinner) {
    // Not every up-down control reports an empty field.
    if (ControlText(spinner.Window).empty()) return std::nullopt;
    const LRESULT answer = Send(spinner.Arrows, UDM_GETPOS);
    if (HIWORD(answer)) return std::nullopt;
    return static_cast<int16_t>(LOWORD(answer));
}

}  // namespace zor
