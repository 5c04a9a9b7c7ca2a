// Plays the user while a script waits in a modal box: a second thread that follows steps, one to a line.
// ID is a control's id, or 0 for the window itself; the text of a message box has the id 65535.
//
//     window TITLE         wait for a visible, enabled window of this process whose title begins so; later
//                          steps act on it
//     click ID             press a button, which must be visible and enabled
//     type ID TEXT         set a control's text
//     select ID ITEM       select an item of a list box, by its index or as "text"
//     open ID ITEM         double-click that item
//     key VIRTUAL-KEY      press a real key
//     close                use the close box
//     resize WIDTH HEIGHT  give the window a new size
//     post MESSAGE WPARAM LPARAM
//
//     print ID             print a control's text; a list box prints its items joined by '|'
//     state ID             print those of "hidden disabled checked focused" that apply, or "plain"
//     place ID             print left, top, width and height: a control's in the client area, the window's on screen
//     send ID MESSAGE WPARAM LPARAM     print the answer
//
// In texts, both ways, {000A} is a control character or one that the ANSI code page lacks.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

class WindowDriver {
public:
    using Printer = std::function<void(std::string_view)>;

    WindowDriver(std::string steps, Printer print);

    /// Waits for the last step. Gives what went wrong, or nothing.
    std::string Finish();

private:
    struct Step;

    void Run();
    bool Act(const Step& step);
    bool Inspect(const Step& step);
    bool AwaitWindow(const std::string& title);
    void Settle() const;
    void GiveUp(const std::string& step);

    const std::string steps_;
    const Printer print_;
    std::string trouble_;
    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    std::atomic<bool> scriptEnded_ = false;
};
