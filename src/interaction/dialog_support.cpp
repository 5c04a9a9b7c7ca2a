#include "interaction/dialog_support.h"

#include "engine/texts.h"

namespace zor {
namespace {

/// Keyed by the dialog and not by its owner, which several dialogs and even interpreters can share.
std::map<HWND, InterpreterContext*> dialogContexts;

/// Takes an interpreter's entries out of the table when it is torn down.
struct DialogEntries : SubsystemState {
    explicit DialogEntries(InterpreterContext& context) : Context(&context) {}
    ~DialogEntries() override {
        std::erase_if(dialogContexts, [this](const auto& entry) { return entry.second == Context; });
    }

    const InterpreterContext* Context;
};

template <typename Description, typename Register>
bool RegisterOnce(Description& description, Register registerClass) {
    description.hInstance = DllInstance();
    // Windows 95 gives no reason for a refusal.
    SetLastError(Platform.IsWin9x ? ERROR_CLASS_ALREADY_EXISTS : ERROR_SUCCESS);
    return registerClass(&description) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void RegisterDialogContext(HWND dialog, InterpreterContext& context) {
    context.State<DialogEntries>();
    std::erase_if(dialogContexts, [](const auto& entry) { return !IsWindow(entry.first); });
    dialogContexts[dialog] = &context;
}

InterpreterContext* DlgPointLookup(HWND dialog, bool complain) {
    if (const auto entry = dialogContexts.find(dialog); entry != dialogContexts.end()) return entry->second;
    if (complain) MessageBoxA(GetFocus(), "DlgPointLookup Failure", "Internal Error", MB_SETFOREGROUND);
    return nullptr;
}

bool CenterWindow(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    return MoveWindow(window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                      width, height, FALSE);
}

std::wstring ButtonCaption(const InterpreterContext& context, int button) {
    constexpr size_t kLongestCaption = 39;
    const std::wstring& chosen = context.Settings.ButtonNameOverrides[button == IDOK ? 0 : 1];
    if (!chosen.empty()) return chosen;
    return LoadText<wchar_t>(context, button == IDOK ? Label::OkButton : Label::CancelButton)
        .substr(0, kLongestCaption);
}

void SetButtonCaptions(InterpreterContext& context, HWND dialog) {
    for (const int button : {IDOK, IDCANCEL}) {
        const std::wstring caption = ButtonCaption(context, button);
        if (Platform.IsWinNT) {
            SetDlgItemTextW(dialog, button, caption.c_str());
        } else {
            SetDlgItemTextA(dialog, button, ToAnsi(caption, context.Settings.ContextCodePage).c_str());
        }
    }
    context.Settings.ButtonNameOverrides = {};
}

bool RegisterWindowClass(WNDCLASSA description) {
    return RegisterOnce(description, RegisterClassA);
}

bool RegisterWindowClass(WNDCLASSW description) {
    return RegisterOnce(description, RegisterClassW);
}

template <typename Char>
bool RegisterDialogWindowClass(const Char* name, WNDPROC procedure) {
    constexpr int kRoomForPointer = 8;
    TypeForChar<Char, WNDCLASSA, WNDCLASSW> description{};
    description.style = CS_HREDRAW | CS_VREDRAW;
    description.lpfnWndProc = procedure;
    description.cbWndExtra = kDialogWindowData + kRoomForPointer;
    description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    description.hbrBackground = IntToHandle<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = name;
    return RegisterWindowClass(description);
}
template bool RegisterDialogWindowClass(const char*, WNDPROC);
template bool RegisterDialogWindowClass(const wchar_t*, WNDPROC);

}  // namespace zor
