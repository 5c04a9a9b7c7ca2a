#include "dialogs/forms/form_window.h"

#include "base/paths.h"
#include "dialogs/control_text.h"
#include "dialogs/dialog_tools.h"
#include "dialogs/messages.h"
#include "engine/variables.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

struct ControlLook {
    const char* Class;
    DWORD Style = 0, ExtendedStyle = 0;
};

ControlLook LookOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Edit: return {"EDIT", WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE};
        case FieldKind::RadioButton: return {"BUTTON", WS_TABSTOP | BS_RADIOBUTTON};
        case FieldKind::CheckBox: return {"BUTTON", WS_TABSTOP | BS_CHECKBOX};
        case FieldKind::PushButton: return {"BUTTON", WS_TABSTOP};
        case FieldKind::FileList:
        case FieldKind::ItemBox:
            return {"LISTBOX", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, WS_EX_CLIENTEDGE};
        default: return {"STATIC"};
    }
}

FormWindow* TakeOpeningForm(LPARAM creation) {
    const LockedContext context(reinterpret_cast<const CREATESTRUCTA*>(creation)->lpCreateParams);
    return context ? std::exchange(context->State<OpeningDialog<FormWindow>>().Next, nullptr) : nullptr;
}

}  // namespace

LRESULT FormWindow::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE && lParam && !GetWindowLongPtrA(window, kDialogWindowData))
        SetWindowLongPtrA(window, kDialogWindowData, reinterpret_cast<LONG_PTR>(TakeOpeningForm(lParam)));
    auto* const form = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, kDialogWindowData));
    if (!form) return DefWindowProcA(window, message, wParam, lParam);

    if (message == WM_CREATE) form->window_ = window;
    const LRESULT answer = Guarded(form->context_, [&] { return form->OnMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY) form->window_ = nullptr;
    return answer;
}

FormWindow::FormWindow(InterpreterContext& context, const std::vector<FormField>& fields)
    : context_(context), result_(context.Settings.DialogCloseResult) {
    for (const FormField& field : fields) controls_.push_back({field});
}

FormWindow::~FormWindow() {
    if (!window_) return;
    SetWindowLongPtrA(window_, kDialogWindowData, 0);
    DestroyWindow(window_);
}

int32_t FormWindow::Run(const char* className, Text<char> title, POINT position, SIZE size, DWORD extraStyle) {
    const bool hasMenu = context_.Settings.DialogStyleFlags & kMenuForForms;
    ForceForeground(context_, context_.Host.MainWindow);
    const Restore opening(context_.State<OpeningDialog<FormWindow>>().Next, this);
    CreateWindowExA(0, className, title.c_str(), WS_POPUP | WS_CAPTION | extraStyle | (hasMenu ? kSystemMenuStyles : 0),
                    position.x, position.y, size.cx, size.cy, context_.Host.HostWindow, nullptr, DllInstance(),
                    context_.Host.ContextHandle);
    if (!window_ || !Populate()) return context_.FailIfClear(Error::DialogCreationFailed);

    if (hasMenu) SetHostIcon(context_, window_);
    PlayDialogSound(context_, "SystemQuestion");
    ShowWindow(window_, SW_SHOW);
    BringDialogForward(context_, window_);
    FocusFirstControl();
    if (!RunModalLoop<char>(context_, window_, [this](MSG& message) { return IsDialogMessageA(window_, &message); }))
        End(0);
    return context_.Failed() ? 0 : result_;
}

// Creating the controls.

DWORD FormWindow::StyleOf(const FormField& field) const {
    const bool isPassword = field.Kind == FieldKind::Edit && StartsWithNoCase<char>(field.Variable, "PW_");
    return LookOf(field.Kind).Style | (isPassword ? ES_PASSWORD : 0);
}

int FormWindow::IdOf(const Control& control) const {
    return kFirstFieldId + static_cast<int>(&control - controls_.data());
}

HWND FormWindow::CreateChild(const FormField& field, int id, DWORD extraStyle) {
    const ControlLook look = LookOf(field.Kind);
    return CreateWindowExA(look.ExtendedStyle, look.Class,
                           field.Kind == FieldKind::FileList ? "Files" : field.Caption.c_str(),
                           WS_CHILD | WS_VISIBLE | StyleOf(field) | extraStyle, field.X, field.Y, field.Width,
                           field.Height, window_, IntToHandle<HMENU>(id), DllInstance(), nullptr);
}

bool FormWindow::CreateControl(Control& control) {
    control.Window = CreateChild(control, IdOf(control), control.StartsGroup ? WS_GROUP : 0);
    return control.Window && Initialise(control);
}

/// The arrow keys move among neighbouring windows, so a group is created in one go.
bool FormWindow::CreateRadioGroup(Control& first) {
    for (Control& button : controls_) {
        if (!button.Is(FieldKind::RadioButton, first.Variable)) continue;
        button.StartsGroup = &button == &first;
        if (!CreateControl(button)) return false;
        // The first button is checked by default, but gives way to one that the variable names.
        if (!button.StartsGroup && IsChecked(button) && button.Value != first.Value) Check(first, false);
    }
    return true;
}

bool FormWindow::CreateControls(FileList::Listing listing) {
    for (Control& control : controls_) {
        if (control.Window) continue;
        if (!(control.Kind == FieldKind::RadioButton ? CreateRadioGroup(control) : CreateControl(control)))
            return false;
    }
    for (Control& list : controls_) {
        if (list.Kind != FieldKind::FileList) continue;
        list.NameBox = FindControl(FieldKind::Edit, list.Variable);
        list.Files.emplace(context_, list.Window, FindControl(FieldKind::VariableText, list.Variable), list.NameBox,
                           ToWide(VariableText(list)), listing);
        list.Files->Open();
        list.KnownMask = ControlText(list.NameBox);
    }
    return true;
}

HWND FormWindow::FindControl(FieldKind kind, std::string_view variable) const {
    const auto found =
        std::ranges::find_if(controls_, [&](const Control& control) { return control.Is(kind, variable); });
    return found == controls_.end() ? nullptr : found->Window;
}

const FormWindow::Control* FormWindow::FirstToFocus() const {
    for (const Control& control : controls_) {
        if (control.Kind == FieldKind::Label || control.Kind == FieldKind::VariableText) continue;
        if (control.Kind != FieldKind::RadioButton) return &control;
        for (const Control& button : controls_) {
            if (button.Is(control.Kind, control.Variable) && IsChecked(button)) return &button;
        }
    }
    return nullptr;
}

void FormWindow::FocusFirstControl() {
    const Control* const first = FirstToFocus();
    const HWND target = first ? first->Window : GetDlgItem(window_, IDOK);
    SetFocus(target ? target : window_);
    if (first && first->Kind == FieldKind::Edit) SendMessageA(target, EM_SETSEL, 0, -1);
}

// Working with the form.

bool FormWindow::IsChecked(const Control& button) {
    return SendMessageA(button.Window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormWindow::Check(const Control& button, bool checked) {
    SendMessageA(button.Window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        for (const Control& control : controls_) {
            if (control.Kind == FieldKind::Edit) WipePassword(control.Window);
        }
    }
    if (message != WM_COMMAND) return DefWindowProcA(window_, message, wParam, lParam);
    OnCommand(LOWORD(wParam), HIWORD(wParam));
    return 0;
}

void FormWindow::OnCommand(int id, int notification) {
    if (id == IDOK) return Accept(IDOK);
    if (id == IDCANCEL) return End(0);
    const auto index = static_cast<size_t>(id - kFirstFieldId);
    if (index >= controls_.size()) return;

    Control& control = controls_[index];
    if (control.Kind == FieldKind::PushButton) {
        Accept(control.Value);
    } else if (control.Kind == FieldKind::CheckBox) {
        Check(control, !IsChecked(control));
    } else if (control.Kind == FieldKind::RadioButton) {
        for (const Control& button : controls_) {
            if (button.Is(control.Kind, control.Variable)) Check(button, &button == &control);
        }
    } else if (control.Files && (notification == LBN_SELCHANGE || notification == LBN_DBLCLK)) {
        control.Files->Browse(notification == LBN_DBLCLK);
    }
}

// Ending.

void FormWindow::Close() {
    const int32_t result = context_.Settings.DialogCloseResult;
    result == 0 ? End(0) : Accept(result);
}

void FormWindow::Accept(int32_t result) {
    bool mayClose = true;
    for (Control& control : controls_) mayClose &= Save(control);
    if (mayClose || context_.Failed()) End(result);
}

void FormWindow::End(int32_t result) {
    result_ = result;
    if (window_) DestroyWindow(window_);
}

FileList::Outcome FormWindow::ChooseFile(Control& list) {
    if (!list.NameBox) return list.Files->AcceptSelection();
    const std::wstring typed = ControlText(list.NameBox).substr(0, kMaxTextLength);
    if (!typed.empty() && !HasWildcards<wchar_t>(typed)) return list.Files->AcceptName(typed);
    if (!context_.Settings.RequireFileSelection && (typed.empty() || typed == list.KnownMask))
        return list.Files->AcceptSelection();

    list.KnownMask = typed;
    return list.Files->AcceptMask(typed, LastPathDelim<wchar_t>(typed) + 1);
}

// Variables.

std::string FormWindow::VariableText(const FormField& field) const {
    const Restore error(context_.ErrorNumber);
    return GetVariableText(context_, field.Variable).value_or("");
}

void FormWindow::Store(const FormField& field, std::string_view text) {
    if (!field.Variable.empty() && !context_.Failed()) SetVariable(context_, field.Variable, text);
}

void FormWindow::Store(const FormField& field, int32_t number) {
    if (!field.Variable.empty() && !context_.Failed()) SetVariable(context_, field.Variable, number);
}

void FormWindow::StoreTypedText(const Control& edit) {
    if (FindControl(FieldKind::FileList, edit.Variable)) return;
    std::string typed = ReadTextOf<char>(edit.Window, kMaxTextLength);
    Store(edit, typed);
    WipeText(typed);
}

}  // namespace zor
