#include "window_driver.h"

#include <cstdio>

namespace {

std::string TextOf(HWND window) {
    std::string text(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0) + 1, '\0');
    text.resize(SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    return text;
}

std::string ContentOf(HWND window) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "ListBox") != 0) return TextOf(window);

    std::string items;
    for (LRESULT index = 0; index < SendMessageA(window, LB_GETCOUNT, 0, 0); ++index) {
        std::string item(SendMessageA(window, LB_GETTEXTLEN, index, 0) + 1, '\0');
        SendMessageA(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
        items.append(index ? "|" : "").append(item.c_str());
    }
    return items;
}

HWND FindOwnWindow(const std::string& title) {
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, nullptr, nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        const bool usable = process == GetCurrentProcessId() && IsWindowVisible(window) && IsWindowEnabled(window);
        if (usable && TextOf(window).starts_with(title)) return window;
    }
    return nullptr;
}

void Select(HWND list, int index) {
    const bool multiple = GetWindowLongA(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    multiple ? SendMessageA(list, LB_SETSEL, TRUE, index) : SendMessageA(list, LB_SETCURSEL, index, 0);
    PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

}  // namespace

WindowDriver::WindowDriver(std::string steps, Printer print) : steps_(std::move(steps)), print_(std::move(print)) {
    const auto run = [](void* self) WINAPI -> DWORD {
        static_cast<WindowDriver*>(self)->Run();
        return 0;
    };
    if (!steps_.empty()) thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

std::string WindowDriver::Finish() {
    scriptEnded_ = true;
    if (!thread_) return {};
    // The driver may be sending to a window of this thread.
    for (MSG message; MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0;) {
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    CloseHandle(thread_);
    return trouble_;
}

void WindowDriver::Run() {
    for (size_t start = 0, end; (end = steps_.find('\n', start)) != steps_.npos; start = end + 1) {
        const std::string step = steps_.substr(start, end - start);
        const size_t blank = step.find(' ');
        if (step.empty() || Step(step.substr(0, blank), blank == step.npos ? "" : step.substr(blank + 1))) continue;
        trouble_ = "failed step: " + step;
        PostMessageA(window_, WM_CLOSE, 0, 0);
        return;
    }
}

bool WindowDriver::Step(const std::string& verb, const std::string& rest) {
    int number = 0, second = 0, third = 0;
    std::sscanf(rest.c_str(), "%i %i %i", &number, &second, &third);
    const HWND control = number ? GetDlgItem(window_, number) : window_;

    if (verb == "window") return AwaitWindow(rest);
    if (verb == "print" && control) {
        print_(ContentOf(control));
    } else if (verb == "type" && control) {
        const size_t blank = rest.find(' ');
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(blank == rest.npos ? "" : &rest[blank + 1]));
    } else if (verb == "select" && control) {
        Select(control, second);
    } else if (verb == "click") {
        PostMessageA(window_, WM_COMMAND, MAKEWPARAM(number, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    } else if (verb == "post") {
        PostMessageA(window_, number, second, third);
    } else if (verb == "key") {
        keybd_event(static_cast<BYTE>(number), 0, 0, 0);
        keybd_event(static_cast<BYTE>(number), 0, KEYEVENTF_KEYUP, 0);
    } else if (verb == "close") {
        PostMessageA(window_, WM_CLOSE, 0, 0);
    } else {
        return false;
    }
    if (verb != "print" && verb != "type") Settle();
    return true;
}

bool WindowDriver::AwaitWindow(const std::string& title) {
    while (!(window_ = FindOwnWindow(title))) {
        if (scriptEnded_) return false;
        Sleep(10);
    }
    Settle();
    return true;
}

/// Waits until the window's thread has taken all that was posted to it, or the window is gone.
void WindowDriver::Settle() const {
    static std::atomic<bool> reached;
    reached = false;
    // Timer messages come only when nothing else is waiting.
    const auto mark = [](HWND window, UINT, UINT_PTR id, DWORD) CALLBACK {
        KillTimer(window, id);
        reached = true;
    };
    constexpr UINT_PTR kTimer = 0x7E57;
    if (!SetTimer(window_, kTimer, 1, mark)) return;
    while (!reached && !scriptEnded_ && IsWindow(window_)) Sleep(5);
}
