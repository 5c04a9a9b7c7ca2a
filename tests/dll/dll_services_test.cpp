#include <zlib.h>

#include "engine/context.h"
#include "engine/settings_store.h"
#include "support/host_session.h"
#include "support/scratch_file.h"
#include "system/windows/placement.h"

namespace {

struct Services : HostSession {
    char Out[64] = "";

    intptr_t operator()(int request, const void* text1 = nullptr, const void* text2 = nullptr, intptr_t number1 = 0,
                        intptr_t number2 = 0) const {
        return Host->Request(request, text1, text2, number1, number2);
    }
    intptr_t OutAddress() const { return reinterpret_cast<intptr_t>(Out); }
    std::string Text() const { return Out; }
};

}  // namespace

TEST_CASE("dll/dll_services: variables and elements") {
    Services ask;
    ask.Run("a = ArrDimension(2, 2)\na[0, 1] = 3.5");
    CHECK(ask(ZOR_SET_VARIABLE, "Name", "abcdef") == 1);
    CHECK(ask(ZOR_GET_VARIABLE, "NAME", ask.Out, 4) == 1);
    CHECK(ask.Text() == "abc");
    CHECK(ask(ZOR_GET_VARIABLE, "missing", ask.Out, 4) == 0);

    CHECK(ask(ZOR_GET_ELEMENT, "a", " 0 , 1", sizeof ask.Out, ask.OutAddress()) == 4);
    CHECK(ask.Text() == "3.5");
    CHECK(ask(ZOR_GET_ELEMENT, "a", "1,1", sizeof ask.Out, ask.OutAddress()) == 4);
    CHECK(ask.Text() == "---");
    CHECK(ask(ZOR_GET_ELEMENT, "A", "0,1") == 0);
    CHECK(ask(ZOR_GET_ELEMENT, "a", "0,2") == 0);
    CHECK(ask(ZOR_SET_ELEMENT, "a", "1,1", 0, reinterpret_cast<intptr_t>("new")) == 4);
    CHECK(ask(ZOR_GET_COM_VALUE, "name", ask.Out, 1, sizeof ask.Out) == 3);
    CHECK(ask(ZOR_SET_PARAMETERS, nullptr, L"x 'y z'") == 2);
    ask.Run("Echo(a[1, 1] : param2)");
    CHECK(ask.Printed == "newy z|");

    const auto* second = reinterpret_cast<ZorVariable*>(ask(ZOR_GET_VARIABLE_TABLE, nullptr, nullptr, 2, 2));
    CHECK(std::string(second->Name) == "name");
    const auto text = ask(ZOR_GET_HEAP_ADDRESS, nullptr, nullptr, 0, second->Value.AnsiText);
    CHECK(std::string(reinterpret_cast<char*>(text)) == "abcdef");
    CHECK(ask(ZOR_GET_VARIABLE_TABLE, nullptr, nullptr, 2, 8000) == 0);
}

TEST_CASE("dll/dll_services: COM values") {
    Services ask;
    ask.Run("v = ObjectType('I2', 7)\na = ArrDimension(1)\na[0] = v");
    CHECK(ask(ZOR_GET_COM_VALUE, "v", ask.Out, 1, sizeof ask.Out) == 0);
    CHECK(ask.Text() == "7");
    CHECK(ask(ZOR_GET_COM_VALUE, "v", ask.Out, 2, sizeof ask.Out) == 0);
    CHECK(ask.Text() == "I2");
    CHECK(ask(ZOR_SET_ELEMENT, "a", "0", 0, reinterpret_cast<intptr_t>("new")) == 0);

    ExtArgRecord record{};
    auto* handler = ask.Export<ZorDllVarHandler>("DllVarHandler");
    ask.Run("d = ObjectCreate('Scripting.Dictionary')");
    REQUIRE(handler(ask.Host->ContextHandle(), "d", &record, sizeof record, ZOR_GET_AS_STORED) == 0);
    REQUIRE((record.Flags == ZOR_VALUE_COM && record.Variant.vt == VT_DISPATCH));
    ask.Run("Drop(d)");
    CHECK(record.Variant.pdispVal->Release() == 0);
}

TEST_CASE("dll/dll_services: buffers") {
    Services ask;
    const auto* byHandle = reinterpret_cast<void*>(987659);
    ask.Run("b = BinaryAlloc(4)");
    CHECK(ask(ZOR_SET_VARIABLE, "b", "abcdef", 0, 6) == 0);
    CHECK(ask(ZOR_GET_BUFFER_INFO, "b", nullptr, 3) == 4);
    CHECK(ask(ZOR_FILL_BUFFER, "xy", reinterpret_cast<void*>(2), 0, 987659) == 1);
    CHECK(ask(ZOR_FILL_BUFFER, "xy", reinterpret_cast<void*>(2), 0, 987660) == -1);
    CHECK(ask(ZOR_POKE_BUFFER, nullptr, byHandle, -1, 5) == 2);
    CHECK(ask(ZOR_POKE_BUFFER, nullptr, byHandle, 'z', 4) == 0);
    CHECK(ask(ZOR_POKE_BUFFER, nullptr, byHandle, 'z', 3) == 4);
    ask.Run("Echo(BinaryPeekStr(b, 0, 4))");
    CHECK(ask.Printed == "xycz|");

    uLongf length = sizeof ask.Out;
    compress(reinterpret_cast<Bytef*>(ask.Out), &length, reinterpret_cast<const Bytef*>("squeezed"), 8);
    CHECK(ask(ZOR_UNCOMPRESS, ask.Out, nullptr, length, 7) == -1);
    CHECK(ask(ZOR_UNCOMPRESS, ask.Out, nullptr, length, 8) == 8);
    CHECK(ask.Text() == "squeezed");
}

TEST_CASE("dll/dll_services: settings, the claim and scrambling") {
    Services ask;
    CHECK(ask(ZOR_SET_OPTIONS, nullptr, nullptr, 4) == 3);
    CHECK(ask(ZOR_SET_OPTIONS, nullptr, nullptr, 1) == 3);
    CHECK(ask(ZOR_SET_OPTIONS, nullptr, nullptr, -1) == 1);
    CHECK(ask(ZOR_CLAIM, nullptr, nullptr, 1, 7) == 1);
    CHECK(ask(ZOR_CLAIM, nullptr, nullptr, 1, 8) + ask(ZOR_CLAIM, nullptr, nullptr, 0, 8) == 0);
    CHECK(ask(ZOR_CLAIM, nullptr, nullptr, 0, 7) == 1);
    CHECK(ask(ZOR_VERIFY_ENCODED_SCRIPT, "file") == 0);

    char text[] = " \x12\xAB";
    CHECK(ask(ZOR_SCRAMBLE_TEXT, text) == 1);
    CHECK(std::string(text) == "\x03\x21\xBA");

    uint32_t flags = 0;
    CHECK(ask.Export<ZorMyVariantStrToNum>("MyVariantStrToNum")("vt_bool", &flags) == VT_BOOL);
    CHECK(flags == 1);
    CHECK(ask.Export<ZorMyVariantStrToNum>("MyVariantStrToNum")("STRING", &flags) == -1);
}

TEST_CASE("dll/dll_services: the host sees what the script has set and opened") {
    Services ask;
    ask.Run("IntControl(5, 1, 0, 0, 0)\nIntControl(29, '|', 0, 0, 0)\nIntControl(12, 10, 'Busy now', 0, 0)");
    CHECK(ask(ZOR_SET_HIDDEN_FILES, nullptr, nullptr, 2) == 1);
    CHECK(ask(ZOR_SET_HIDDEN_FILES, nullptr, nullptr, 0) == 1);
    CHECK(ask(ZOR_SET_HIDDEN_FILES, nullptr, nullptr, 2) == 0);
    CHECK(ask(ZOR_GET_FILE_DELIMITER) == '|');
    CHECK(ask(ZOR_GET_BREAK_FLAGS) == 10);
    CHECK(ask(ZOR_GET_BREAK_TEXT, ask.Out, nullptr, 5) == 1);
    CHECK(ask.Text() == "Busy");

    ask.Run("file = FileOpen('nul', 'write')");
    REQUIRE(ask(ZOR_GET_VARIABLE, "file", ask.Out, sizeof ask.Out) == 1);
    const intptr_t file = std::stoi(ask.Text());
    CHECK(ask(ZOR_IS_SCRIPT_FILE, nullptr, nullptr, file) == file);
    ask.Run("FileClose(file)");
    CHECK(ask(ZOR_IS_SCRIPT_FILE, nullptr, nullptr, file) == 0);
}

TEST_CASE("dll/dll_services: a running script can be given an error, or stopped") {
    Services ask;
    ask.OnEcho = [&] { ask(ZOR_SET_ERROR, nullptr, nullptr, 3062); };
    CHECK(ask.Run("Echo(1)\nEcho(2)").ErrorNumber == 3062);
    intptr_t stopSeen = -1;
    ask.OnEcho = [&] {
        ask(ZOR_STOP);
        stopSeen = ask(ZOR_GET_STOP_FLAG);
    };
    ask.Run("Echo(3)\nEcho(4)");
    CHECK(ask.Printed == "1|3|");
    CHECK(stopSeen == 1);

    ask.Printed.clear();
    bool first = true;
    ask.OnEcho = [&] {
        if (!std::exchange(first, false)) return;
        CHECK(ask(ZOR_GET_STOP_FLAG) == 0);
        CHECK(ask(ZOR_ADD_ERROR_INFO, "the host's own words") == 1);
        ask(ZOR_SET_ERROR, nullptr, nullptr, 3062);
    };
    CHECK(ask.Run("IntControl(73, 1, 0, 0, 0)\nEcho(1)\nExit\n:QrErrorHandler\nEcho(qrerroradditionalinfo)").Succeeded);
    CHECK(ask.Printed == "1|the host's own words|");
}

TEST_CASE("dll/dll_services: keywords are switched in table order") {
    Services ask;
    CHECK(ask(ZOR_SWITCH_KEYWORDS, "strlen||beep", "|", 0) == 0);
    CHECK(ask.Run("Echo(StrLen(1))").ErrorNumber == 3472);
    CHECK(ask(ZOR_SWITCH_KEYWORDS, "|beep||strlen", "|", 1) == 1);
    CHECK(ask.Run("Echo(StrLen(1))").Succeeded);
}

TEST_CASE("dll/dll_services: windows and menus") {
    Services ask;
    const auto window = reinterpret_cast<intptr_t>(ask.Host->Window());
    CHECK(ask(ZOR_GET_HOST_WINDOW) == window);
    CHECK(ask(ZOR_PLACE_WINDOW, "0, 65536,500,500", nullptr, window) == 1);
    RECT placed;
    GetWindowRect(ask.Host->Window(), &placed);
    CHECK(placed.top == 0);
    CHECK(placed.right == GetSystemMetrics(SM_CXSCREEN) / 2);

    CHECK(ask(ZOR_SAVE_WINDOW_POSITION, "Place", nullptr, window) == 1);
    CHECK(zor::ReadRegSetting("Console", "Place", "ZOR.INI") == zor::DoWinPosition(ask.Host->Window()));
    zor::WriteRegSetting("Console", "Place", std::nullopt, "ZOR.INI");

    const zor::Owned<HMENU, DestroyMenu> menu(CreateMenu());
    AppendMenuA(menu.get(), MF_STRING, 42, "&Open");
    CHECK(ask(ZOR_FIND_MENU_COMMAND, "open", nullptr, 0, reinterpret_cast<intptr_t>(menu.get())) == 42);

    ask.Run("IntControl(46, 0, 0, 0, 0)");
    CHECK(ask(ZOR_ACTIVATE_WINDOW, "No such window") == 0);
}

TEST_CASE("dll/dll_services: the details of the error that a run reported, and none from an earlier run") {
    Services ask;
    CHECK(ask.Run("x = StrSub('abc')").Details.starts_with("Function may need more parameters"));
    CHECK(ask(ZOR_GET_ERROR_INFO, ask.Out, nullptr, 9) == 1);
    CHECK(ask.Text() == "Function");
    CHECK(ask.Run("x = 1 / 0").Details.empty());
    CHECK(ask(ZOR_GET_ERROR_INFO, ask.Out, nullptr, sizeof ask.Out) == 0);

    // Nor for a run that cannot start.
    ask.Run("x = StrSub('abc')");
    const zorhost::Outcome unstarted = ask.Run("#include 'C:\\missing.qrt'");
    CHECK(unstarted.ErrorNumber == 217);
    CHECK(unstarted.Details.empty());
}

TEST_CASE("dll/dll_services: the heading of the report that ended a run, also one made inside Execute") {
    Services ask;
    const auto reported = [&] {
        return ask(ZOR_GET_REPORTED_ERROR, ask.Out, nullptr, sizeof ask.Out) ? ask.Text() : "";
    };
    CHECK(ask.Run("Execute Execute x = 1 / 0").ErrorNumber == 3062);
    CHECK(ask(ZOR_GET_RUN_ERROR) == ZOR_CODE_FROM_CALL);
    CHECK(reported() == "3062:  Attempt to divide by zero");
    ask.Run("x = 1");
    CHECK(reported().empty());

    // None once the script went on past it.
    const ScratchFile called("C:\\c.qrt", "x = 1 / 0");
    CHECK(ask.Run("IntControl(87, 2, 0, 0, 0)\nExecute Call('C:\\c.qrt', '')\nEcho(1)\nExit").Succeeded);
    CHECK(ask.Printed == "1|");
    CHECK(reported().empty());
}
