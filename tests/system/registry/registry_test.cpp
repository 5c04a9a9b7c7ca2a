#include "system/registry/registry.h"

#include "support/linked_interpreter.h"

namespace zor {
namespace {

using namespace std::literals;

TEST_CASE("system/registry: data that other programs wrote is read within its size") {
    LinkedInterpreter script;
    const OwnedKey key = CreateSubkey(HKEY_CURRENT_USER, "Software\\ZorTest\\Foreign", KEY_ALL_ACCESS);
    const auto read = [&](const std::string& function, DWORD type, std::string_view bytes,
                          const std::string& more = "") {
        RegSetValueExW(key.get(), L"v", 0, type, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        return script.Evaluate(function + "(" + IntToText(HandleToInt(key.get())) + ", '[v]'" + more + ")");
    };
    CHECK(read("RegQueryDword", REG_DWORD, "\1\2") == "error 1456");
    CHECK(read("RegQueryValue", REG_DWORD_BIG_ENDIAN, "\0\0\1\2"sv) == "258");
    CHECK(read("RegQueryQword", REG_QWORD, "\1\2") == "01 02");
    CHECK(read("RegQueryValue", REG_SZ, "") == "");
    CHECK(read("RegQueryStr", REG_SZ, "a\0b\0"sv) == "ab");
    CHECK(read("RegQueryMulSz", REG_MULTI_SZ, "a\0\0\0b\0"sv, ", '|'") == "a|b");
    CHECK(read("RegQueryValue", REG_NONE, "abc") == "error 1490");
}

TEST_CASE("system/registry: RegOpenFlags chooses a view only under WOW64") {
    LinkedInterpreter script;
    const Restore wow(Platform.IsWow64, false);
    CHECK(script.Evaluate("RegOpenFlags(1)") == "0");
    Platform.IsWow64 = true;
    CHECK(script.Evaluate("RegOpenFlags(1)") == "1");
    CHECK(script.Context().Settings.RegistryView == KEY_WOW64_32KEY);
    CHECK(script.Evaluate("RegCloseKey(RegCreateKey(@regcurrent, 'Software\\ZorView\\a')) : "
                          "RegDeleteKey(@regcurrent, 'Software\\ZorView') : RegOpenFlags(0)") == "111");
    CHECK(script.Context().Settings.RegistryView == KEY_WOW64_64KEY);
}

}  // namespace
}  // namespace zor
