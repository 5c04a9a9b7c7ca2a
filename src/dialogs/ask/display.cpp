// Display: a message that goes away by itself.
#include "dialogs/ask/modal_dialog.h"
#include "engine/builtin.h"
#include "interaction/dialog_support.h"

namespace zor {

extern "C" INT_PTR CALLBACK CopyrightWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK CopyrightWndProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

namespace {

constexpr UINT_PTR kTimer = 4;
constexpr UINT kTextLayout = DT_CENTER | DT_EXPANDTABS;

DWORD DurationOf(int32_t seconds) {
    constexpr int64_t kUsual = 2, kLongest = 3600, kMillisecondsInSecond = 1000;
    return static_cast<DWORD>((seconds == 0 ? kUsual : std::min(std::abs(int64_t{seconds}), kLongest)) *
                              kMillisecondsInSecond);
}

OwnedGdi<HFONT> CaptionFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA);  // what every system knows
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return {};
    return OwnedGdi<HFONT>(CreateFontIndirectA(&metrics.lfCaptionFont));
}

/// The user can keep the message up by holding one of these down.
bool IsHeldOpen() {
    return GetAsyncKeyState(VK_MENU) < 0 || GetAsyncKeyState(VK_LBUTTON) < 0;
}

template <typename Char>
class DisplayDialog final : ModalDialog {
public:
    DisplayDialog(InterpreterContext& context, int32_t seconds, Text<Char> title, Text<Char> text)
        : ModalDialog(context),
          title_(Cut(title, kMaxTextLength)),
          text_(Cut(text, kLongestText)),
          duration_(DurationOf(seconds)),
          hidden_(seconds < 0) {}

    /// True when the user closed it.
    bool Run() {
        return Show(LITERAL(Char, "TDISPLAY"), ForChar<Char>(CopyrightWndProc, CopyrightWndProcW)) != kFailed &&
               dismissed_;
    }

private:
    static constexpr size_t kLongestText = 1280;

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_INITDIALOG: return Initialise();
            case WM_PAINT: return Paint();
            case WM_WINDOWPOSCHANGING:
                // The dialog manager shows every modal dialog.
                if (hidden_) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
                return FALSE;
            case WM_KEYDOWN:
            case WM_CHAR:
            case WM_COMMAND:
            case WM_LBUTTONUP: dismissed_ = true; [[fallthrough]];
            case WM_TIMER: WaitOrEnd(); return FALSE;
            default: return KeepFocusOnDialog(window_, message, wParam);
        }
    }

    INT_PTR Initialise() {
        PlayDialogSound(context_, "SystemExclamation");
        start_ = GetTickCount();
        WaitOrEnd();
        SetTextOf<Char>(window_, title_);
        if (hidden_) {
            MoveWindow(window_, 0, 0, 1, 1, FALSE);
            return TRUE;
        }
        FitToTexts();
        CenterWindow(window_);
        BringDialogForward(context_, window_);
        SetFocus(window_);
        return FALSE;
    }

    void WaitOrEnd() {
        constexpr DWORD kStopPollInterval = 250, kHeldPollInterval = 700;
        const DWORD elapsed = GetTickCount() - start_;
        const bool over = dismissed_ || elapsed >= duration_;
        if (context_.Stop.StopFlag || (over && !IsHeldOpen())) {
            KillTimer(window_, kTimer);
            End(kAccepted);
        } else {
            SetTimer(window_, kTimer, over ? kHeldPollInterval : std::min(duration_ - elapsed, kStopPollInterval),
                     nullptr);
        }
    }

    HGDIOBJ TextFont() const {
        return GetStockObject(context_.Settings.DialogGuiFont && Platform.HasNewShell ? DEFAULT_GUI_FONT : SYSTEM_FONT);
    }

    static SIZE Measure(HDC surface, HGDIOBJ font, const String<Char>& text) {
        RECT box{};
        SelectObject(surface, font);
        ForChar<Char>(DrawTextA, DrawTextW)(surface, text.c_str(), -1, &box, kTextLayout | DT_CALCRECT);
        return {box.right - box.left, box.bottom - box.top};
    }

    void FitToTexts() {
        constexpr int kMarginCharacters = 3;
        const OwnedGdi<HFONT> captionFont = CaptionFont();
        const HDC surface = GetDC(window_);
        const SIZE title = Measure(surface, captionFont ? captionFont.get() : GetStockObject(ANSI_VAR_FONT), title_);
        const SIZE text = Measure(surface, TextFont(), text_);
        GetTextMetricsA(surface, &metrics_);
        ReleaseDC(window_, surface);

        const int sideMargin = GetSystemMetrics(SM_CXBORDER) + kMarginCharacters * metrics_.tmAveCharWidth;
        const int topMargin = GetSystemMetrics(SM_CYBORDER) + metrics_.tmHeight;
        MoveWindow(window_, 0, 0, std::max(title.cx, text.cx) + 2 * sideMargin,
                   GetSystemMetrics(SM_CYCAPTION) + text.cy + 2 * topMargin, FALSE);
    }

    INT_PTR Paint() {
        PAINTSTRUCT painting;
        const HDC surface = BeginPaint(window_, &painting);
        RECT box{};
        GetClientRect(window_, &box);
        box.top += metrics_.tmHeight;
        SelectObject(surface, TextFont());
        SetBkMode(surface, TRANSPARENT);
        SetTextColor(surface, context_.Settings.PrettyDialogs ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        ForChar<Char>(DrawTextA, DrawTextW)(surface, text_.c_str(), -1, &box, kTextLayout);
        EndPaint(window_, &painting);
        return TRUE;
    }

    const String<Char> title_, text_;
    const DWORD duration_;
    const bool hidden_;
    DWORD start_ = 0;
    bool dismissed_ = false;
    TEXTMETRICA metrics_{};
};

template <typename Char>
bool DoDisplay(InterpreterContext& context, int32_t seconds, Text<Char> title, Text<Char> text) {
    return DisplayDialog<Char>(context, seconds, title, text).Run();
}

}  // namespace

BUILTIN(Display, ByUnicodeOnNT<TWINS(DoDisplay)>);

}  // namespace zor
