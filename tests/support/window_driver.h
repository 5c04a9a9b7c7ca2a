// Plays the user while a script waits in a modal box: a second thread that follows steps, one to a line.
//
//     window TITLE     wait for a visible window of this process whose title begins so; later steps act on it
//     click ID         press a button; if that closes the window, the next `window` waits for another
//     type ID TEXT     set a control's text
//     select ID INDEX  select an item of a list box
//     print ID         print a control's text, or with ID 0 the title; a list box prints its items joined by '|'
//     post MESSAGE WPARAM LPARAM
//     key VIRTUAL-KEY  press a real key
//     close            ask the window to close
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
    void Run();
    bool Step(const std::string& verb, const std::string& rest);
    bool AwaitWindow(const std::string& title);
    void Settle() const;

    const std::string steps_;
    const Printer print_;
    std::string trouble_;
    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    std::atomic<bool> scriptEnded_ = false;
};
