// A running dialog and its controls. The records are built from the script's variables, outlive the
// windows, and hold every text as UTF-16; see dialogs/control_text.h for systems that know only ANSI.
#pragma once

#include "dialogs/control_text.h"
#include "dialogs/engine/control_types.h"
#include "dialogs/engine/descriptions.h"
#include "dialogs/engine/errors.h"
#include "dialogs/engine/image.h"
#include "dialogs/file_list.h"

namespace zor {

struct Dialog;

/// What a dialog procedure is told; scripts know the numbers.
enum class DialogEvent : int32_t {
    Start,
    Timer,
    PushButton,
    RadioButton,
    CheckBox,
    EditText,
    FileSelect,
    ItemSelect,
    DropList,
    Calendar,
    Spinner,
    Close,
    FileDoubleClick,
    ItemDoubleClick,
    ComEvent,
};

enum class DisableState : int32_t { Enabled, Disabled, Waiting };
enum class SystemMenuStyle : int32_t { None, Close, Minimize, Maximize, All };

/// A control's window id is its place in the tab order plus this.
constexpr int kFirstControlId = 100;
constexpr UINT_PTR kDialogTimer = 1;

struct Control {
    Dialog* Owner = nullptr;

    // From the definition.
    int Number = 0;  // 1 for the variable that ends with 001
    ControlType Type{};
    POINT Position{}, Size{};  // in pixels
    std::string Variable;
    std::optional<std::string> LicenceKey;
    std::wstring Caption;  // the text field; of a push button, what it shows now
    int32_t ButtonValue = 0;
    int32_t TabOrder = 0;
    uint32_t Style = 0;
    OwnedGdi<HFONT> OwnFont;
    COLORREF TextColor = kNoColor, BackColor = kNoColor;
    OwnedGdi<HBRUSH> Brush;
    DialogImage Image;

    // While the dialog runs.
    HWND Window = nullptr;  // of a spinner, its edit field
    HWND Arrows = nullptr;  // of a spinner
    WNDPROC ClassProcedure = nullptr;
    bool InGroupBox = false;
    bool Checked = false;
    bool HasFocus = false, Pushed = false, ShownAsDefault = false;
    bool LastEventWasTyping = false;  // in a drop-down list
    bool SelectionPending = false;    // in a calendar

    template <typename... Types>
    bool Is(Types... types) const {
        return ((Type == types) || ...);
    }
    bool IsPushButton() const { return Is(ControlType::PushButton, ControlType::PictureButton); }
    bool IsEdit() const { return Is(ControlType::EditBox, ControlType::MultiLineBox); }
    bool IsListBox() const { return Is(ControlType::FileListBox, ControlType::ItemBox); }
    bool IsList() const { return IsListBox() || Is(ControlType::DropListBox); }
    /// What lies behind these shows through, unless they have a colour of their own.
    bool IsLabel() const {
        return Is(ControlType::StaticText, ControlType::VaryText, ControlType::RadioButton, ControlType::CheckBox);
    }
    bool Takes(ControlAttribute attribute) const { return ClassOf(Type).Attributes & attribute; }
    /// True when any of the bits is set and means something for the type.
    bool HasStyle(uint32_t bits) const { return Style & ClassOf(Type).Styles & bits; }
    bool SharesVariable(const Control& other) const { return EqualNoCase<char>(Variable, other.Variable); }
    bool InRadioGroupOf(const Control& other) const { return Is(ControlType::RadioButton) && SharesVariable(other); }

    int Id() const;
    /// Its own font or the dialog's; null when neither has one.
    HFONT ChosenFont() const;
    HFONT Font() const;
    COLORREF DefaultTextColor() const;
    /// kNoColor gives the type's usual background.
    void SetBackColor(COLORREF color);
};

struct DialogBackground {
    OwnedGdi<HBRUSH> Brush;
    DialogImage Image;
    std::string Description = "DEFAULT";
};

struct Dialog {
    explicit Dialog(InterpreterContext& context) : Context(context), Variables(*context.Variables) {}
    Dialog(const Dialog&) = delete;

    InterpreterContext& Context;
    VariableTable& Variables;  // of the code that called Dialog

    // From the definition.
    std::wstring Caption;
    POINT Position{}, Size{};  // in pixels
    std::string Procedure;
    OwnedGdi<HFONT> Font;
    COLORREF TextColor = kNoColor;
    DialogBackground Background;
    std::vector<Control> Controls;  // in tab order

    // While it runs.
    HWND Window = nullptr;  // null again once it is destroyed
    HWND LastFocus = nullptr;
    Control *OkButton = nullptr, *CancelButton = nullptr, *DefaultButton = nullptr;
    std::optional<FileList> Files;
    HWND FileNameBox = nullptr;

    /// Which events the procedure wants. The timer's entry is its interval.
    std::array<int32_t, static_cast<size_t>(DialogEvent::ComEvent)> EventFlags{};
    DisableState Disabled = DisableState::Enabled;
    SystemMenuStyle SystemMenu = SystemMenuStyle::None;
    bool InProcedure = false;
    bool Ending = false;  // the result is settled, and no more events are raised
    int32_t Result = 0;

    int32_t TimerInterval() const { return EventFlags[static_cast<size_t>(DialogEvent::Timer)]; }

    // Each of these is null when there is no such control.
    Control* ControlById(UINT_PTR id);
    Control* ControlByNumber(int32_t number);
    /// The window may be an inner part of the control.
    Control* ControlByWindow(HWND window);

    template <typename Predicate>
    Control* FindControl(Predicate matches) {
        const auto found = std::ranges::find_if(Controls, matches);
        return found == Controls.end() ? nullptr : &*found;
    }
};

}  // namespace zor
