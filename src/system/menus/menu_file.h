// Reading a menu file, and following its structure line by line. The format is in docs/menu-files.md.
#pragma once

#include "engine/variables.h"
#include "zor/menu.h"

static_assert(sizeof(MenuLoadState) == 288 && offsetof(MenuLoadState, LastId) == 284);
static_assert(sizeof(HotKeyTable) == 420 && offsetof(HotKeyTable, Entries) == 20);

namespace zor {

/// Runs `body(context)` for one of the menu exports, on the main script's variables. A script may be running
/// meanwhile, so its error number is left as it was. Gives `failure` without an interpreter or without memory.
template <typename Result, typename Body>
Result AtMenuEntry(HGLOBAL handle, Result failure, Body body) try {
    const LockedContext context(handle);
    if (!context || context->VarFrames.empty() || !context->Heap.IsBound()) return failure;
    const Restore error(context->ErrorNumber, Error::None);
    const auto mainTable = EnterVarFrame(*context, *context->VarFrames[0]);
    return body(*context);
} catch (const std::exception&) {
    return failure;
}

/// Tells the host's user what is wrong with a menu file.
struct MenuReporter {
    InterpreterContext& Context;
    HWND Owner;
    Text<char> Caption;

    /// Always answers false.
    bool MenuErrorBox(MessageId message) const;
    /// Shows a line of the file, under a message as the title.
    void ShowLine(std::string_view line, MessageId title) const;
};

struct DosTime {
    WORD Date = 0, Time = 0;

    bool operator==(const DosTime&) const = default;
};
DosTime LastWriteOf(HANDLE file);

inline std::string PathOf(const MenuLoadState& state) {
    return std::string(UpToTerminator(state.FileName, sizeof state.FileName));
}

/// The file's text, decoded and with its #include lines expanded. A failure is reported, with the two
/// messages given where they apply.
std::optional<std::string> ReadMenuFile(const MenuReporter& reporter, HANDLE file, const std::string& path,
                                        MessageId noMemory, MessageId readFailed);

constexpr int kMenuLevels = 4;

/// A title or a line of code.
struct MenuLine {
    std::string_view Text;
    /// Whatever line comes next, even a comment.
    std::string_view Following;
    /// 0 to 3 for a title.
    int Level;

    bool IsTitle() const { return Level < kMenuLevels; }
};

/// Walks over the lines that are neither blank nor comments. They are views into the text.
class MenuLines {
public:
    explicit MenuLines(std::string_view text) : rest_(text) {}

    std::optional<MenuLine> Next();
    /// The line that Next gave last.
    std::string_view Last() const { return last_; }

private:
    std::string_view rest_, last_;
};

/// A place in the tree of titles.
struct MenuPosition {
    static constexpr int kBeforeTitles = -1;
    int Level = kBeforeTitles;  // of the latest title
    bool InCode = false;        // code has followed that title

    /// Why the line cannot stand here; nothing when it can.
    std::optional<MessageId> Objection(const MenuLine& line) const;

    void Pass(const MenuLine& line) {
        InCode = !line.IsTitle();
        if (line.IsTitle()) Level = line.Level;
    }
};

/// The variables that hold the help texts of a command item and of a popup.
std::string HelpVariable(const MenuLoadState& state, uint16_t command);
std::string HelpVariable(const MenuLoadState& state, HMENU popup);

}  // namespace zor
