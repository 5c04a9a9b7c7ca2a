// What the library offers to hosts and to other folders, and no script reaches.
#include <doctest.h>
#undef MESSAGE  // the message lists have a macro of this name

#include "base/file_io.h"
#include "engine/value.h"
#include "engine/variable_table.h"
#include "interaction/foreground.h"
#include "library/clock.h"
#include "library/item_list.h"
#include "library/notices.h"
#include "support/linked_interpreter.h"

namespace zor {
namespace {

BOOL WINAPI RefuseLogOff(UINT, DWORD) {
    return FALSE;
}

BOOL WINAPI AcceptPlannedLogOff(UINT how, DWORD why) {
    return how == EWX_LOGOFF && why == 0x80040001;
}

InterpreterContext* waiting;

void CALLBACK StopWaiting(HWND, UINT, UINT_PTR, DWORD) {
    waiting->Stop.StopFlag = true;
}

std::string events;

BOOL WINAPI RecordBlock(BOOL block) {
    events += block ? "block " : "allow ";
    return TRUE;
}

void CALLBACK CloseNotice(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND box = FindWindowA(nullptr, "Last words");
    if (!box) return;
    KillTimer(nullptr, timer);
    events += "box ";
    PostMessageA(box, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK RecordAnnouncement(HWND window, UINT message, WPARAM word, LPARAM parameter) {
    if (message == WM_WININICHANGE) events += reinterpret_cast<const char*>(parameter);
    return DefWindowProcA(window, message, word, parameter);
}

}  // namespace

TEST_CASE("library/date_time: the exported parser fills the fields even when it refuses them") {
    const OwnedModule dll(LoadLibraryA("QRCORE32.dll"));
    const auto parse = FindFunction<decltype(ParseYMDHMS)>(dll.get(), "ParseYMDHMS");
    REQUIRE((parse != nullptr));

    YmdHms fields;
    CHECK(parse("24:02:29:24:75:00", &fields, TimeCheck::Date, 1) == 1);
    CHECK(fields == YmdHms{2024, 2, 29, 0, 75, 0});
    CHECK(parse("24:02:29", &fields, TimeCheck::DateAndTime, 0) == 1);
    CHECK(fields == YmdHms{24, 2, 29});
    CHECK(parse("0:13:0:23:59:59", &fields, TimeCheck::Time, 1) == 1);
    CHECK(parse("2023:02:29:1:2:3", &fields, TimeCheck::DateAndTime, 1) == 0);
    CHECK(fields == YmdHms{2023, 2, 29, 1, 2, 3});
    CHECK(parse(nullptr, &fields, TimeCheck::Syntax, 0) == 0);
}

TEST_CASE("library/clock: the formats of WIN.INI") {
    IntlFormats formats;
    CHECK(formats.DateAndTime({2024, 3, 7, 0, 5, 9}) == " 3/07/24 12:05:09 AM");
    CHECK(formats.DateAndTime({2024, 3, 7, 12, 5, 9}) == " 3/07/24 12:05:09 PM");
    formats = {IntlFormats::Order::DayFirst, true, false, '.', '-'};
    CHECK(formats.DateAndTime({2024, 3, 7, 13, 5, 9}) == " 7.03.2024 13-05-09");
    formats.DateOrder = IntlFormats::Order::YearFirst;
    CHECK(formats.Date({2024, 3, 7}) == "2024.03.07");
}

TEST_CASE("library/clock: time limits, and a stop during a long delay") {
    CHECK(WaitLimit(-1) == INFINITE);
    CHECK(WaitLimit(-2) == 0);
    CHECK(WaitLimit(1.5) == 1500);
    CHECK(WaitLimit(1e9) == 86'400'000);

    InterpreterContext context;
    waiting = &context;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, StopWaiting);
    const DWORD start = GetTickCount();
    CHECK(DoTimeDelay(context, 30));
    CHECK(GetTickCount() - start < 20'000);
    KillTimer(nullptr, timer);
}

TEST_CASE("library/item_list: lists of settings") {
    CHECK(CountListFields("", ',') == 0);
    CHECK(CountListFields(",5,6", ',') == 2);
    CHECK(CountListFields("5,6,", ',') == 3);
    CHECK(GetListField("a||c", '|', 2) == "");
    CHECK(GetListField("a||c", '|', 3) == "c");
    CHECK(!GetListField("a|b|", '|', 3));
    CHECK(!GetListField("a", '|', 0));

    InterpreterContext context;
    CHECK(GetListFieldInt(context, "1,x,-3", ',', 3) == -3);
    CHECK(GetListFieldInt(context, "1,x,-3", ',', 9) == 0);
    CHECK(!context.Failed());
    CHECK(GetListFieldInt(context, "1,x,-3", ',', 2) == 0);
    CHECK(context.ErrorNumber == Error::BadIntegerInList);
}

TEST_CASE("library/notices: only an accepted log-off stops the script, and without a notice") {
    InterpreterContext context;
    CHECK(LogOff(context, RefuseLogOff) == 0);
    CHECK(!context.Stop.StopFlag);
    CHECK(LogOff(context, AcceptPlannedLogOff));
    CHECK(context.Stop.StopFlag);
    CHECK(context.Stop.BreakNotice == 0);
}

TEST_CASE("library/notices: the user can answer Terminate's box although input is ignored") {
    const Restore recorder(BlockInputEntry(), RecordBlock);
    LinkedInterpreter interpreter;
    events.clear();
    SetTimer(nullptr, 0, 20, CloseNotice);
    interpreter.Run("IgnoreInput(@TRUE)\nTerminate(1, 'Last words', 'why')");
    CHECK(events.find("block allow box block ") != npos);
}

TEST_CASE("library/ini_files: only a write to WIN.INI is announced, by the name of its section") {
    LinkedInterpreter interpreter;
    SetWindowLongPtrA(interpreter.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordAnnouncement));
    events.clear();
    CHECK(interpreter.Run("IniWrite('ZorNews', 'a', 1)\nIniDelete('ZorNews', @WHOLESECTION)\nIniWrite('', '', '')") ==
          0);
    CHECK(events == "ZorNews");

    char windows[MAX_PATH];
    REQUIRE(GetWindowsDirectoryA(windows, MAX_PATH));
    const std::string winIni = std::string(windows) + "\\win.ini";
    {
        const OwnedHandle held = OpenFileHandle(winIni, GENERIC_READ, 0, OPEN_ALWAYS);
        REQUIRE(held);
        CHECK(interpreter.Evaluate("IniWrite('ZorHeld', 'a', 1)") == "0");
    }
    CHECK(events == "ZorNews");
    CHECK(interpreter.Evaluate("IniRead('ZorHeld', 'a', '-')") == "-");
}

}  // namespace zor
