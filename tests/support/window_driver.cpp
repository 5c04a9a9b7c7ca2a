#include "window_driver.h"

#include <cstdio>
#include <vector>

#include "interpreter.h"

namespace {

constexpr DWORD kPatience = 20000;
constexpr DWORD kPollInterval = 5;

std::wstring Unescaped(std::string_view text) {
    constexpr size_t kEscapeLength = 6;
    std::wstring wide = zorhost::Widen(text);
    for (size_t at = 0; (at = wide.find(L'{', at)) != wide.npos; ++at) {
        if (at + kEscapeLength > wide.size() || wide[at + kEscapeLength - 1] != L'}') continue;
        wide.replace(at, kEscapeLength, 1, static_cast<wchar_t>(std::wcstoul(&wide[at + 1], nullptr, 16)));
    }
    return wide;
}

std::string Escaped(std::wstring_view text) {
    std::string escaped;
    for (const wchar_t unit : text) {
        const std::string ansi = zorhost::Narrow({&unit, 1});
        char code[8];
        std::snprintf(code, sizeof code, "{%04X}", unit);
        escaped += unit >= L' ' && zorhost::Widen(ansi)[0] == unit ? ansi : code;
    }
    return escaped;
}

/// For the pairs of messages of which one gives a text's length and the other the text.
std::string AskText(HWND window, UINT getLength, UINT getText, WPARAM item) {
    std::wstring text(std::max<LRESULT>(SendMessageW(window, getLength, item, 0), 0) + 1, L'\0');
    SendMessageW(window, getText, getText == WM_GETTEXT ? text.size() : item, reinterpret_cast<LPARAM>(text.data()));
    return Escaped(text.c_str());
}

std::string TextOf(HWND window) {
    return AskText(window, WM_GETTEXTLENGTH, WM_GETTEXT, 0);
}

bool IsOfClass(HWND window, const char* name) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return lstrcmpiA(className, name) == 0;
}

std::string ContentOf(HWND window) {
    if (!IsOfClass(window, "ListBox")) return TextOf(window);
    std::string items;
    for (LRESULT index = 0, count = SendMessageW(window, LB_GETCOUNT, 0, 0); index < count; ++index)
        items.append(index ? "|" : "").append(AskText(window, LB_GETTEXTLEN, LB_GETTEXT, index));
    return items;
}

std::string StateOf(HWND window) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);

    std::string state;
    if (!IsWindowVisible(window)) state += " hidden";
    if (!IsWindowEnabled(window)) state += " disabled";
    if (IsOfClass(window, "Button") && SendMessageW(window, BM_GETCHECK, 0, 0)) state += " checked";
    if (thread.hwndFocus == window) state += " focused";
    return state.empty() ? "plain" : state.substr(1);
}

std::string PlaceOf(HWND window) {
    RECT box{};
    GetWindowRect(window, &box);
    MapWindowPoints(nullptr, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&box), 2);
    char text[64];
    std::snprintf(text, sizeof text, "%ld %ld %ld %ld", box.left, box.top, box.right - box.left, box.bottom - box.top);
    return text;
}

/// The top-level windows of this process that a user could work with.
std::vector<HWND> UsableWindows() {
    std::vector<HWND> windows;
    const auto add = [](HWND window, LPARAM list) CALLBACK -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && IsWindowEnabled(window))
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    };
    EnumWindows(add, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void Notify(HWND control, WORD code) {
    PostMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

bool Select(HWND list, const std::string& item) {
    LRESULT index = std::atoi(item.c_str());
    if (item.starts_with('"')) {
        const std::wstring text = Unescaped(item.substr(1, item.size() - 2));
        index = SendMessageW(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (index < 0 || index >= SendMessageW(list, LB_GETCOUNT, 0, 0)) return false;

    const bool multiple = GetWindowLongW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    multiple ? SendMessageW(list, LB_SETSEL, TRUE, index) : SendMessageW(list, LB_SETCURSEL, index, 0);
    Notify(list, LBN_SELCHANGE);
    return true;
}

std::string After(const std::string& text, char separator) {
    const size_t at = text.find(separator);
    return at == text.npos ? "" : text.substr(at + 1);
}

}  // namespace

struct WindowDriver::Step {
    Step(const std::string& line, HWND window) : Verb(line.substr(0, line.find(' '))), Rest(After(line, ' ')) {
        std::sscanf(Rest.c_str(), "%i %i %i %i", &Numbers[0], &Numbers[1], &Numbers[2], &Numbers[3]);
        Control = Numbers[0] ? GetDlgItem(window, Numbers[0]) : window;
    }

    std::string Verb, Rest;
    int Numbers[4] = {};
    HWND Control;
};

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
        const std::string line = steps_.substr(start, end - start);
        const Step step(line, window_);
        if (line.empty() || Inspect(step)) continue;
        if (!Act(step)) return GiveUp(line);
        Settle();
    }
}

bool WindowDriver::Act(const Step& step) {
    const std::string& verb = step.Verb;
    const int* const numbers = step.Numbers;
    if (verb == "window") return AwaitWindow(step.Rest);
    if (verb == "close") return PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (verb == "post") return PostMessageW(window_, numbers[0], numbers[1], numbers[2]);
    if (verb == "resize")
        return SetWindowPos(window_, nullptr, 0, 0, numbers[0], numbers[1], SWP_NOMOVE | SWP_NOZORDER);
    if (verb == "key") {
        for (const DWORD flags : {0, KEYEVENTF_KEYUP}) keybd_event(static_cast<BYTE>(numbers[0]), 0, flags, 0);
        return true;
    }

    if (!IsWindowVisible(step.Control) || !IsWindowEnabled(step.Control)) return false;
    const std::string text = After(step.Rest, ' ');
    if (verb == "type")
        return SendMessageW(step.Control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Unescaped(text).c_str()));
    if (verb == "select") return Select(step.Control, text);
    if (verb != "click" && (verb != "open" || !Select(step.Control, text))) return false;
    Notify(step.Control, verb == "click" ? BN_CLICKED : LBN_DBLCLK);
    return true;
}

bool WindowDriver::Inspect(const Step& step) {
    if (!step.Control) return false;
    if (step.Verb == "print") {
        print_(ContentOf(step.Control));
    } else if (step.Verb == "state") {
        print_(StateOf(step.Control));
    } else if (step.Verb == "place") {
        print_(PlaceOf(step.Control));
    } else if (step.Verb == "send") {
        print_(std::to_string(SendMessageW(step.Control, step.Numbers[1], step.Numbers[2], step.Numbers[3])));
    } else {
        return false;
    }
    return true;
}

bool WindowDriver::AwaitWindow(const std::string& title) {
    for (const DWORD start = GetTickCount(); !scriptEnded_ && GetTickCount() - start < kPatience;
         Sleep(kPollInterval)) {
        for (const HWND window : UsableWindows()) {
            window_ = window;
            if (TextOf(window).starts_with(title)) return true;
        }
    }
    return false;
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
    while (!reached && !scriptEnded_ && IsWindow(window_)) Sleep(kPollInterval);
}

/// Cancels whatever opens from here on, so that the case ends and can say which step failed.
void WindowDriver::GiveUp(const std::string& step) {
    constexpr DWORD kCancelInterval = 200;
    trouble_ = "failed step: " + step;
    for (const HWND window : UsableWindows()) trouble_ += "; open: " + TextOf(window);
    for (; !scriptEnded_; Sleep(kCancelInterval)) {
        for (const HWND window : UsableWindows()) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
}
