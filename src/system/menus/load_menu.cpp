// Building a Windows menu from a menu file.
#include "base/file_io.h"
#include "base/paths.h"
#include "engine/script_text.h"
#include "system/menus/hot_keys.h"
#include "system/menus/menu_file.h"
#include "system/menus/messages.h"

namespace zor {
namespace {

using OwnedMenu = Owned<HMENU, DestroyMenu>;

/// The parts of a title line.
struct Title {
    bool AfterSeparator = false, InNewColumn = false;
    std::string_view Text;
    std::optional<std::string_view> Help;
};

Title SplitTitle(const MenuLine& line) {
    constexpr size_t kLongestText = 38;
    std::string_view rest = line.Text.substr(line.Level);
    Title title{rest.starts_with('_'), rest.starts_with('|'), {}, {}};
    if (title.AfterSeparator || title.InNewColumn) rest.remove_prefix(1);

    const size_t semicolon = FindChar(rest, ';');
    title.Text = TrimRight(Cut(rest.substr(0, semicolon), kLongestText));
    if (semicolon == npos) return title;
    const std::string_view help = TrimRight(rest.substr(semicolon + 1));
    title.Help = help == "^" ? line.Following : TrimLeft(help);
    return title;
}

/// A title becomes an item only when the next title, or the end of the file, shows that it is complete.
class MenuBuilder {
public:
    struct Target {
        HMENU Menu;
        bool IsBar;  // or the host's own menu, which is treated like one
        int32_t FirstId, HighestId;
        const MenuLoadState& State;
        HotKeyTable* HotKeys;
    };

    MenuBuilder(const MenuReporter& reporter, const Target& target)
        : reporter_(reporter), target_(target), nextId_(target.FirstId) {}

    /// Stops at the first line that cannot be used, and shows it.
    void Build(std::string_view text) {
        MenuLines lines(text);
        bool sound = true;
        while (const auto line = sound ? lines.Next() : std::nullopt) sound = Take(*line);
        if (!sound || !CloseItemsDownTo(0)) reporter_.ShowLine(lines.Last(), Label::MenuLineUnexpected);
    }

    uint16_t LastId() const { return static_cast<uint16_t>(nextId_ - 1); }

private:
    bool Take(const MenuLine& line) {
        if (const auto objection = position_.Objection(line)) return reporter_.MenuErrorBox(*objection);
        if (line.IsTitle()) {
            if (!(line.Level <= position_.Level ? CloseItemsDownTo(line.Level) : OpenPopup(line.Level))) return false;
            titles_[line.Level] = SplitTitle(line);
        }
        position_.Pass(line);
        return true;
    }

    bool OpenPopup(int level) {
        constexpr MessageId kFailures[] = {Label::MenuPopup1Failed, Label::MenuPopup2Failed, Label::MenuPopup3Failed};
        if (level == 0) return true;
        popups_[level].reset(CreatePopupMenu());
        return popups_[level] || reporter_.MenuErrorBox(kFailures[level - 1]);
    }

    /// The latest title is a command; each one above it holds the popup of the level below.
    bool CloseItemsDownTo(int shallowest) {
        for (int level = position_.Level; level >= shallowest; --level) {
            if (!AppendMenuItem(level, level < position_.Level)) return false;
        }
        return true;
    }

    HMENU MenuOf(int level) const { return level == 0 ? target_.Menu : popups_[level].get(); }

    bool AppendMenuItem(int level, bool isPopup) {
        const Title& title = titles_[level];
        // WM_COMMAND carries 16 bits of an id, whatever the host allows.
        if (nextId_ > std::min<int32_t>(target_.HighestId, UINT16_MAX))
            return reporter_.MenuErrorBox(Label::MenuTooManyItems);
        if (title.AfterSeparator && !AppendMenuA(MenuOf(level), MF_SEPARATOR, 0, nullptr))
            return reporter_.MenuErrorBox(Label::MenuAfterCode0);

        const UINT flags = title.InNewColumn && (level == 0 || target_.IsBar) ? MF_MENUBARBREAK : 0;
        return (isPopup ? AppendPopup(level, flags) : AppendCommand(level, flags)) ||
               reporter_.MenuErrorBox(Label::MenuPopup1Failed);
    }

    bool AppendPopup(int level, UINT flags) {
        OwnedMenu& popup = popups_[level + 1];
        const std::string text(titles_[level].Text);
        if (!AppendMenuA(MenuOf(level), flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()), text.c_str()))
            return false;
        KeepHelp(HelpVariable(target_.State, popup.release()), titles_[level]);
        return true;
    }

    bool AppendCommand(int level, UINT flags) {
        const auto id = static_cast<uint16_t>(nextId_);
        const MenuItemText item = ParseMenuHotkey(titles_[level].Text);
        // A menu bar has no column for hot keys.
        const bool showKey = item.KeyLabel && (level > 0 || !target_.IsBar);
        const std::string text = showKey ? item.Name + '\t' + *item.KeyLabel : item.Name;
        if (!text.starts_with('@') && !AppendMenuA(MenuOf(level), flags, id, text.c_str())) return false;

        if (item.Key && target_.HotKeys) AddHotKey(*target_.HotKeys, *item.Key, id);
        KeepHelp(HelpVariable(target_.State, id), titles_[level]);
        ++nextId_;
        return true;
    }

    /// When the variable table is full the item goes without its help text.
    void KeepHelp(const std::string& variable, const Title& title) {
        InterpreterContext& context = reporter_.Context;
        if (title.Help || FindVariable(context, variable)) SetVariable(context, variable, title.Help.value_or(""));
        context.ClearError();
    }

    const MenuReporter& reporter_;
    const Target target_;
    int32_t nextId_;
    MenuPosition position_;
    std::array<Title, kMenuLevels> titles_;
    std::array<OwnedMenu, kMenuLevels> popups_;  // by the level of their items, until their parent owns them
};

/// A file that is not on the search path is expected beside the host.
std::string ResolveMenuPath(const InterpreterContext& context, const std::string& name) {
    if (const auto found = FindFileOnPath<char>(name)) return *found;
    char host[MAX_PATH + 1] = "";
    GetModuleFileNameA(context.Host.Module, host, MAX_PATH);
    return std::string(DirectoryOfScript(host)) + name;
}

std::optional<std::string> ReadForLoading(const MenuReporter& reporter, MenuLoadState& state) {
    XStrCopy(state.FileName, ResolveMenuPath(reporter.Context, PathOf(state)), sizeof state.FileName);
    const std::string path = PathOf(state);
    const OwnedHandle file = OpenForReading(path);
    if (!file) {
        reporter.MenuErrorBox(Label::MenuOpenFailed);
        return std::nullopt;
    }
    const DosTime written = LastWriteOf(file.get());
    state.FileDate = written.Date;
    state.FileTime = written.Time;
    return ReadMenuFile(reporter, file.get(), path, Label::MenuBuildMemory, Label::MenuReadFailed);
}

}  // namespace

extern "C" HMENU __cdecl LoadStandardMenu(HGLOBAL handle, HWND owner, uint16_t firstId, int32_t highestId,
                                          MenuLoadState* state, const char* caption, HotKeyTable* hotKeys, HMENU kind) {
    if (!state) return nullptr;
    return AtMenuEntry<HMENU>(handle, nullptr, [&](InterpreterContext& context) -> HMENU {
        const MenuReporter reporter{context, owner, caption};
        if (hotKeys && state->SetIndex == 0) hotKeys->Count = 0;
        state->LastId = 0;
        const auto text = ReadForLoading(reporter, *state);
        if (!text) return nullptr;

        const bool isHosts = kind != ZOR_MENU_POPUP && kind != ZOR_MENU_BAR;
        OwnedMenu created(isHosts ? nullptr : kind == ZOR_MENU_BAR ? CreateMenu() : CreatePopupMenu());
        const HMENU menu = isHosts ? kind : created.get();
        if (!menu) {
            reporter.MenuErrorBox(Label::MenuCreateFailed);
            return nullptr;
        }

        DoDropWild(context, "%*");
        MenuBuilder builder(reporter, {menu, kind != ZOR_MENU_POPUP, firstId, highestId, *state, hotKeys});
        builder.Build(*text);
        state->LastId = builder.LastId();
        created.release();
        return menu;
    });
}
static_assert(std::is_same_v<decltype(LoadStandardMenu), ZorLoadStandardMenu>);

}  // namespace zor
