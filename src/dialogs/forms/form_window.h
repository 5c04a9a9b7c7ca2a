// What the two kinds of form share: the window and its loop, the controls, the focus and the file lists.
#pragma once

#include "dialogs/file_list.h"
#include "dialogs/forms/form_field.h"

namespace zor {

class FormWindow {
public:
    /// What both exported window procedures do. The creation parameter is the context's handle.
    static LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    struct Control : FormField {
        HWND Window = nullptr;
        bool StartsGroup = true;
        /// Of a file list: the listing, its edit field, and the mask that OK takes for unchanged there.
        std::optional<FileList> Files{};
        HWND NameBox = nullptr;
        std::wstring KnownMask{};
    };

    FormWindow(InterpreterContext& context, const std::vector<FormField>& fields);
    FormWindow(const FormWindow&) = delete;
    ~FormWindow();

    /// Shows the form and waits for its end. Gives 0 after Cancel, an error or a stop.
    int32_t Run(const char* className, Text<char> title, POINT position, SIZE size, DWORD extraStyle);

    /// Places the hidden window and gives it its controls, through CreateControls. False after an error.
    virtual bool Populate() = 0;
    /// Gives a new control what it starts with. False after an error.
    virtual bool Initialise(Control& control) = 0;
    /// Stores a control's value, and says whether the form may close.
    virtual bool Save(Control& control) = 0;
    /// Ends the form with `result`, unless a file list keeps it open.
    virtual void Accept(int32_t result);
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual DWORD StyleOf(const FormField& field) const;
    virtual int IdOf(const Control& control) const;

    HWND CreateChild(const FormField& field, int id, DWORD extraStyle);
    bool CreateControls(FileList::Listing listing);
    /// The first control that takes input; of a radio group, the checked button.
    const Control* FirstToFocus() const;
    void FocusFirstControl();
    /// What the close box does follows the DialogCloseResult setting.
    void Close();

    /// Empty when there is no such variable.
    std::string VariableText(const FormField& field) const;
    void Store(const FormField& field, std::string_view text);
    void Store(const FormField& field, int32_t number);
    /// Leaves the edit field of a file list to that list.
    void StoreTypedText(const Control& edit);

    /// What OK comes to for a file list: a typed name, a new mask, or the list's selection.
    FileList::Outcome ChooseFile(Control& list);

    static bool IsChecked(const Control& button);
    static void Check(const Control& button, bool checked);

    InterpreterContext& context_;
    std::vector<Control> controls_;
    HWND window_ = nullptr;

private:
    void End(int32_t result);
    bool CreateControl(Control& control);
    bool CreateRadioGroup(Control& first);
    HWND FindControl(FieldKind kind, std::string_view variable) const;
    void OnCommand(int id, int notification);

    int32_t result_;
};

}  // namespace zor
