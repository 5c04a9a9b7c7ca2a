#include "zor/menu.h"

#include <set>

#include "base/file_io.h"
#include "engine/texts.h"
#include "support/linked_interpreter.h"
#include "system/menus/hot_keys.h"

extern "C" {
ZorLoadStandardMenu LoadStandardMenu;
ZorParseStandardMenu ParseStandardMenu;
ZorMenuSelectProcessing MenuSelectProcessing;
ZorHotKeyCheck HotKeyCheck;
}

namespace zor {
namespace {

constexpr char kPath[] = "C:\\test.mnu";
constexpr uint16_t kFirstId = 1000;

constexpr char kSample[] =
    "\tstart = 1\n"
    "; a comment\n"
    "&File ; About files \n"
    " &Open\\ ^o\n"
    "    a = 1\n"
    "' inside\n"
    "  \tb = 2\n"
    " _More\n"
    "  Deeper\n"
    "   |Deepest\\^{F5};^\n"
    ";long help\n"
    "\tc = 3\n"
    " @Hidden\\!h\n"
    "\td = 4\n"
    "|Run\\+^r\n"
    "\te = 5";

void WriteTextFile(const char* path, std::string_view text) {
    REQUIRE(WriteFileChars(OpenFileHandle(path, GENERIC_WRITE, 0, CREATE_ALWAYS).get(), text));
}

/// Items as "text=id", popups as "text(items)", a separator as "-", a new column as a leading "|".
std::string Describe(HMENU menu) {
    std::string all;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        char text[100] = "";
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        item.dwTypeData = text;
        item.cch = sizeof text;
        GetMenuItemInfoA(menu, position, TRUE, &item);
        all += std::string(position ? "," : "") + (item.fType & MFT_MENUBARBREAK ? "|" : "") + text;
        all += item.fType & MFT_SEPARATOR ? "-"
               : item.hSubMenu            ? '(' + Describe(item.hSubMenu) + ')'
                                          : '=' + IntToText(item.wID);
    }
    return all;
}

struct MenuHost : LinkedInterpreter {
    MenuLoadState State{};
    HotKeyTable Keys{};
    Owned<HMENU, DestroyMenu> Menu;

    MenuHost() { Context().Settings.LogFilePath = "C:\\menu.log"; }
    ~MenuHost() { DeleteFileA(kPath); }

    std::string Load(std::string_view text, HMENU kind = ZOR_MENU_BAR, int32_t highestId = 0x10000) {
        WriteTextFile(kPath, text);
        WriteTextFile("C:\\menu.log", "");
        XStrCopy(State.FileName, kPath, sizeof State.FileName);
        Menu.reset(LoadStandardMenu(Handle(), Window(), kFirstId, highestId, &State, "Host", &Keys, kind));
        return Menu ? Describe(Menu.get()) : "no menu";
    }

    std::string Code(uint16_t id, bool initial = false) {
        const HGLOBAL block = ParseStandardMenu(Handle(), Window(), id, initial, kFirstId, 0, &State, "Host");
        if (!block || block == ZOR_MENU_CHANGED) return block ? "changed" : "none";
        const OwnedGlobal owner(block);
        return LockedGlobal<char>(block).get();
    }

    std::string Help(UINT item, UINT flags, HMENU parent, uint16_t size = 80) {
        char text[80];
        const int32_t kind =
            MenuSelectProcessing(Handle(), Window(), MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(parent),
                                 kFirstId, State.LastId, text, size, &State, !(flags & MF_SYSMENU));
        return IntToText(kind) + ' ' + text;
    }

    bool Showed(int message) const {
        const std::string log = ReadWholeFile(OpenForReading("C:\\menu.log").get()).value_or("");
        return log.find(LoadText(static_cast<MessageId>(message))) != npos;
    }
};

TEST_CASE_FIXTURE(MenuHost, "system/menus: the tree, its ids and its hot keys") {
    CHECK(Load(kSample) == "&File(&Open\tCtrl+o=1000,-,More(Deeper(|Deepest\tCtrl+{F5}=1001))),|Run=1003");
    CHECK(State.LastId == 1003);
    CHECK(Load(kSample, ZOR_MENU_POPUP) ==
          "&File(&Open\tCtrl+o=1000,-,More(Deeper(Deepest\tCtrl+{F5}=1001))),|Run\tShift+Ctrl+r=1003");
    REQUIRE(Keys.Count == 4);
    CHECK(Keys.Entries[2].Key == (0x3000 | 'H'));
    CHECK(Keys.Entries[2].Command == 1002);

    State.SetIndex = 1;
    const HMENU own = CreateMenu();
    AppendMenuA(own, 0, 7, "Own");
    CHECK(Load(std::string(50, 'x') + "\r\n\tcode\r\nLast\\^k", own) ==
          "Own=7," + std::string(38, 'x') + "=1000,Last=1001");
    CHECK(Keys.Count == 5);

    std::string many;
    for (int item = 0; item <= ZOR_MAX_HOT_KEYS; ++item) many += "Item\\^a\n\tcode\n";
    CHECK(Load(many).ends_with("=1100"));
    CHECK(Keys.Count == ZOR_MAX_HOT_KEYS);
}

TEST_CASE("system/menus: spellings of hot keys") {
    const std::pair<const char*, int> kRows[] = {{"^x", 0x4058},      {"^1", 0x5031},    {"^@", 0x4040},
                                                 {"+ ^ a b", 0xC041}, {"!{f5}", 0x3074}, {"{ENTER}", 0x000D},
                                                 {"^{+}", 0x502B},    {"^{NO}", 0x4000}, {"{NUMPAD+", 0x106B}};
    for (const auto& [spelling, key] : kRows)
        CHECK(ParseMenuHotkey("a\\" + std::string(spelling)).Key.value_or(0) == key);
    CHECK_FALSE(ParseMenuHotkey("a\\ ").Key.has_value());
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: the code of an item") {
    Load(kSample);
    Run("param0 = 1\nparam1 = 'old'");
    CHECK(Code(0, true) == "\tstart = 1\n; a comment\n");
    CHECK(Code(1000) == "    a = 1\n' inside\n  \tb = 2\n");
    CHECK(Code(1002) == "\td = 4\n");
    CHECK(Code(1003) == "\te = 5");
    CHECK(Evaluate("param0 : IsDefined(param1)") == "00");
    CHECK_FALSE(Showed(527));
    CHECK(Code(1004) == "none");
    CHECK(Showed(527));

    ++State.FileTime;
    CHECK(Code(1000) == "changed");
    CHECK(Showed(528));
    DeleteFileA(kPath);
    CHECK(Code(0, true) == "none");
    CHECK_FALSE(Showed(522));
    CHECK(Code(1000) == "none");
    CHECK(Showed(522));
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: UTF-16 and included files") {
    WriteTextFile("C:\\part.mnu", "Included\r\n\tx = 2\r\n");
    const std::wstring_view wide = L"\xFEFFOne\r\n\tx = 1\r\n#include \"part.mnu\"\r\n";
    CHECK(Load({reinterpret_cast<const char*>(wide.data()), wide.size() * 2}) == "One=1000,Included=1001");
    CHECK(Evaluate("x", Code(1001)) == "2");
    CHECK(Code(0, true) == "none");
    CHECK(Load("#include \"missing.mnu\"\n") == "no menu");
    CHECK(Showed(217));
    CHECK(Load("\1encoded") == "no menu");
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: a malformed file gives its message and what came before") {
    const std::pair<const char*, int> kRows[] = {{"A\n  C\n", 514},           {"A\n\tx\n B\n", 515},
                                                 {"A\n B\nA\n", 519},         {"A\n B\n\tx\n  C\n", 520},
                                                 {"A\n B\n  C\n  C\n", 521},  {"A\n B\n  C\n\tx\n   D\n", 579},
                                                 {"A\n B\n  C\n   D\nA", 580}};
    for (const auto& [text, message] : kRows) {
        CHECK(Load("Good\n\tx\n" + std::string(text)) == "Good=1000");
        CHECK((Showed(message) && Showed(502)));
    }
    CHECK(Load("\tx\n B\n") == "");
    CHECK(Showed(512));
    CHECK(Load("A\n\tx\nB\n\tx\n", ZOR_MENU_BAR, kFirstId) == "A=1000");
    CHECK(Showed(599));

    XStrCopy(State.FileName, "missing.mnu", sizeof State.FileName);
    CHECK_FALSE(LoadStandardMenu(Handle(), Window(), kFirstId, 2000, &State, "Host", &Keys, ZOR_MENU_BAR));
    CHECK(Showed(504));
}

/// The slots of the handle table that the next few menus get. Freed slots are used again first.
std::set<WORD> FreeHandleSlots() {
    std::array<Owned<HMENU, DestroyMenu>, 16> menus;
    std::set<WORD> slots;
    for (auto& menu : menus) {
        menu.reset(CreateMenu());
        slots.insert(LOWORD(menu.get()));
    }
    return slots;
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: the popups that a malformed file leaves open are destroyed") {
    const std::set<WORD> before = FreeHandleSlots();
    Load("A\n B\n  C\n   D\nA");
    Menu.reset();
    CHECK(FreeHandleSlots() == before);
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: help for the status line") {
    Load(kSample);
    const HMENU bar = Menu.get(), file = GetSubMenu(bar, 0);
    AppendMenuA(bar, 0, 7, "O&wn ");
    CHECK(Help(0, MF_POPUP, bar) == "1 About files");
    CHECK(Help(0, MF_POPUP, bar, 6) == "1 About");
    CHECK(Help(2, MF_POPUP, file) == "3 \"More\" popup menu");
    CHECK(Help(1000, 0, file) == "1 \"Open\" menu item");
    CHECK(Help(1001, 0, file) == "1 ;long help");
    CHECK(Help(7, 0, bar) == "4 \"Own\" menu item");
    CHECK(Help(0, MF_SEPARATOR, file) == "5 ");
    CHECK(Help(0, 0xFFFF, nullptr) == "0 ");
    CHECK(Help(SC_TASKLIST, MF_SYSMENU, nullptr) == "1 Get Task Manager");
    AppendMenuA(GetSystemMenu(Window(), FALSE), 0, 0x1E0, "Extra");
    CHECK(Help(0x1E0, MF_SYSMENU, nullptr) == "2 \"Extra\" menu item");
}

TEST_CASE_FIXTURE(MenuHost, "system/menus: a hot key posts its command") {
    Load(kSample);
    Context().Settings.WindowActionDelay = 0;
    const auto press = [&](UINT message, WPARAM key, std::initializer_list<int> held) {
        BYTE keys[256] = {}, released[256] = {};
        for (const int modifier : held) keys[modifier] = 0x80;
        SetKeyboardState(keys);
        const int32_t matched = HotKeyCheck(Handle(), Window(), message, key, &Keys);
        SetKeyboardState(released);
        MSG posted{};
        PeekMessageA(&posted, Window(), WM_COMMAND, WM_COMMAND, PM_REMOVE);
        return IntToText(matched) + ' ' + IntToText(posted.wParam);
    };
    CHECK(press(WM_CHAR, 'O' - '@', {VK_CONTROL}) == "1 1000");
    CHECK(press(WM_CHAR, 'r', {VK_CONTROL, VK_SHIFT}) == "1 1003");
    CHECK(press(WM_KEYDOWN, VK_F5, {VK_CONTROL}) == "1 1001");
    CHECK(press(WM_KEYDOWN, 'H', {VK_MENU}) == "1 1002");
    CHECK(press(WM_KEYDOWN, VK_F5, {}) == "0 0");
    EnableWindow(Window(), FALSE);
    CHECK(press(WM_KEYDOWN, 'H', {VK_MENU}) == "1 0");
}

}  // namespace
}  // namespace zor
