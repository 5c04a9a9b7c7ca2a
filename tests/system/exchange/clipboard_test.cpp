#include "system/exchange/clipboard.h"

#include "support/linked_interpreter.h"
#include "system/exchange/help.h"

namespace zor {
namespace {

/// Leaves the clipboard empty for format 0.
void PutBytes(LinkedInterpreter& script, UINT format, std::string_view bytes) {
    const OpenedClipboard clipboard(script.Context());
    EmptyClipboard();
    if (format == 0) return;
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    bytes.copy(LockedGlobal<char>(block).get(), bytes.size());
    SetClipboardData(format, block);
}

TEST_CASE("system/exchange: an empty clipboard, and OEM text") {
    LinkedInterpreter script;
    PutBytes(script, 0, "");
    CHECK(script.Evaluate("ClipGet() : VarType(t) : ClipAppend('a') : ClipGet()", "t = ClipGetEx(13)") == "1281a");
    PutBytes(script, CF_OEMTEXT, {"\x82", 2});
    CHECK(script.Evaluate("ClipAppend('\xE9') : ClipGetEx(7)") == "1\x82\x82");
}

TEST_CASE("system/exchange: clipboard text without a terminator ends with its block") {
    LinkedInterpreter script;
    PutBytes(script, CF_TEXT, std::string(32, 'a'));
    std::string text;
    {
        // The system terminates what it is given, so the block is filled afterwards.
        const OpenedClipboard clipboard(script.Context());
        const LockedGlobal<char> data(GetClipboardData(CF_TEXT));
        text.assign(data.size(), 'b').copy(data.get(), data.size());
    }
    CHECK(script.Evaluate("ClipGet()") == text);
    CHECK(script.Evaluate("ClipAppend('c') : ClipGet()") == '1' + text + 'c');
}

TEST_CASE("system/exchange: a clipboard that refuses the data is an error") {
    LinkedInterpreter script;
    const Restore refuse(SetClipboardDataEntry, [](UINT, HANDLE) WINAPI -> HANDLE { return nullptr; });
    CHECK(script.Run("ClipPut('a')") == 1037);
    CHECK(script.Run("SnapShot(0)") == 1209);
}

TEST_CASE("system/exchange: a stop ends the wait for a busy clipboard") {
    LinkedInterpreter script, other;
    const OpenedClipboard held(other.Context());
    script.Context().Stop.StopFlag = true;
    CHECK_FALSE(static_cast<bool>(OpenedClipboard(script.Context())));
}

TEST_CASE("system/exchange: a snapshot has the size of what is on the screen") {
    LinkedInterpreter script;
    const OwnedWindow window(CreateWindowA("STATIC", "", WS_POPUP | WS_BORDER | WS_VISIBLE, -20, 10, 120, 60, nullptr,
                                           nullptr, nullptr, nullptr));
    REQUIRE(SetForegroundWindow(window.get()));
    const auto sizeOf = [&](const char* call) {
        CHECK(script.Evaluate(call) == "1");
        const OpenedClipboard clipboard(script.Context());
        BITMAP bitmap{};
        GetObjectA(GetClipboardData(CF_BITMAP), sizeof bitmap, &bitmap);
        return Format("%ldx%ld", bitmap.bmWidth, bitmap.bmHeight);
    };
    CHECK(sizeOf("SnapShot(4)") == "100x60");
    CHECK(sizeOf("SnapShot(1)") == "99x58");
    CHECK(sizeOf("SnapShot(5)") == Format("%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

TEST_CASE("system/exchange: what WinHelp asks of the viewers") {
    static std::string asked;
    const Restore classic(ClassicHelpEntry, [](HWND, const char* file, UINT command, ULONG_PTR data) WINAPI -> BOOL {
        asked =
            Format("%s %u ", file, command) + (command == HELP_KEY ? reinterpret_cast<char*>(data) : IntToText(data));
        return TRUE;
    });
    const Restore html(HtmlHelpStartEntry, [](HWND, LPCSTR, LPCSTR program, LPCSTR address, LPCSTR, int) WINAPI {
        asked = Format("%s %s", program, address);
        return IntToHandle<HINSTANCE>(33);
    });
    LinkedInterpreter script;
    const auto help = [&](const std::string& arguments) {
        const std::string result = script.Evaluate("WinHelp('f', " + arguments + ")");
        return result == "1" ? asked : result;
    };
    CHECK(help("'context', 42") == "f 1 42");
    CHECK(help("'Quit', 42") == "f 2 0");
    CHECK(help("'KEY', 'word'") == "f 257 word");
    CHECK(help("'html', ''") == "HH.EXE f");
    CHECK(help("'HTML', 'a.htm'") == "HH.EXE f::/a.htm");
    CHECK(help("'INDEX', ''") == "error 1217");

    // The help engine is handed files of up to 259 characters, and texts of up to 32,766.
    CHECK(script.Evaluate("WinHelp(StrFill('f', 259), 'QUIT', '')") == "1");
    asked.clear();
    CHECK(script.Evaluate("WinHelp(StrFill('f', 260), 'QUIT', '')") == "0");
    CHECK(asked.empty());
    CHECK(help("'KEY', StrFill('k', 32766)") == "f 257 " + std::string(32766, 'k'));
    asked.clear();
    CHECK(help("'KEY', StrFill('k', 32767)") == "0");
    CHECK(asked.empty());
}

}  // namespace
}  // namespace zor
