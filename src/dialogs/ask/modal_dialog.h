// The base of the dialogs that built-ins run from a template: one object for each time one is shown.
#pragma once

#include "dialogs/dialog_tools.h"

namespace zor {

class ModalDialog {
public:
    /// What each of the exported dialog procedures does: passes the message to the window's object.
    static INT_PTR Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    enum Outcome : INT_PTR { kFailed = -1, kCancelled, kAccepted };

    explicit ModalDialog(InterpreterContext& context) : context_(context) {}
    ModalDialog(const ModalDialog&) = delete;
    ~ModalDialog() = default;

    /// Shows the dialog with the user's input allowed, and waits for its end.
    template <typename Char>
    Outcome Show(const Char* templateName, DLGPROC procedure);

    /// Show for a question: it lets the windows underneath repaint, and stores an error unless accepted.
    template <typename Char>
    Outcome Ask(const Char* templateName, DLGPROC procedure);

    /// Sees every message from WM_INITDIALOG on.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND Item(int id) const { return GetDlgItem(window_, id); }
    INT_PTR End(Outcome outcome) { return EndDialog(window_, outcome); }

    /// Sets the title and the buttons' captions, and centres the dialog.
    template <typename Char>
    void Introduce(Text<Char> title);
    /// The sound and the move to the front with which a question appears.
    void Announce();
    void UseGuiFont(std::initializer_list<int> controls);

    // For dialogs that can be resized.

    /// Takes the place that the script chose for the next such dialog, if it chose one.
    void TakeChosenPlace();
    /// Stretches a control to the client area's width; a negative height becomes 0.
    void Stretch(int control, int clientWidth, int height);
    /// Centres OK and Cancel, as a pair, along the bottom.
    void PlaceButtons(int clientWidth, int clientHeight);
    RECT PlaceOf(int control) const;

    InterpreterContext& context_;
    HWND window_ = nullptr;
};

/// Whether a WM_SIZE gives a size to lay out for.
constexpr bool IsShownSize(WPARAM kind) {
    return kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED;
}

}  // namespace zor
