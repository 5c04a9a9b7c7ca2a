// The file list of Dialog and DialogBox: a list box that browses the file system. Listing a
// directory makes it the process's current one, so that the bare names in the list can be opened.
#pragma once

#include "engine/context.h"

namespace zor {

class FileList {
public:
    /// DialogBox leaves the listing to the system where it can, and else omits names that begin with a dot.
    enum class Listing { ForDialog, ForDialogBox };

    /// What pressing OK comes to.
    struct Outcome {
        std::optional<std::wstring> Value;  // for the control's variable
        bool MayClose = false;
    };

    /// `directoryLabel` shows the listed directory and `nameBox` the mask or the chosen name; either may
    /// be null. The mask may have a path; an empty one is "*.*".
    FileList(InterpreterContext& context, HWND list, HWND directoryLabel, HWND nameBox, std::wstring mask,
             Listing listing = Listing::ForDialog);

    /// The first listing. A mask that cannot be listed gives way to "*.*".
    void Open();

    /// Lists another path and mask, with the same fallback.
    void ChangeMask(std::wstring pathAndMask);

    /// Follows the selection: shows it in the name box, or enters a directory that was double-clicked.
    void Browse(bool doubleClicked);

    /// The mask as it was last given, by the script or in the name box.
    const std::wstring& PreviousMask() const { return previousMask_; }

    // The three things that OK can mean. Each engine has its own rule for choosing among them.

    /// A typed name is taken unchecked: that is how a new file is named.
    Outcome AcceptName(std::wstring name);
    /// Lists a typed path and mask. The mask itself begins at `maskStart`.
    Outcome AcceptMask(std::wstring_view pathAndMask, size_t maskStart);
    /// Enters a selected directory, or gives the selected file, or "NOFILESELECTED".
    Outcome AcceptSelection();

private:
    struct Selection {
        std::wstring Entry;  // a directory ends with its backslash, a drive with its colon
        bool IsDirectory = false;
    };

    bool List(std::wstring& pathAndMask);
    void ListEverything();
    Selection Selected() const;

    InterpreterContext& context_;
    const HWND list_, directoryLabel_, nameBox_;
    const Listing listing_;
    std::wstring mask_, previousMask_;
};

}  // namespace zor
