// The settings store and the language file: texts that come from outside the script.
#include "engine/settings_store.h"
#include "engine/texts.h"
#include "support/linked_interpreter.h"
#include "support/scratch_file.h"

using namespace zor;

TEST_CASE("engine/settings: a line break cannot add a key to the settings file") {
    REQUIRE(WriteIniSetting("Test", "key", "a\r\n[MAIN]\r\nLanguage=bad"));
    CHECK(ReadIniSetting("Test", "key", "") == "a  [MAIN]  Language=bad");
    WriteIniSetting("Test", "key", std::nullopt);
    CHECK(ReadIniSetting("Test", "key", "gone") == "gone");
}

TEST_CASE("engine/settings: a registry value that does not fit gives the default") {
    const auto stored = [](const std::string& text) {
        REQUIRE(WriteRegSetting("Test", "value", Text<char>(text)));
        return ReadRegSettingInt("Test", "value", -1);
    };
    CHECK(stored("  42x") == 42);
    CHECK(stored(std::string(300, '7')) == -1);
    CHECK(WriteRegSetting("Test", "value", std::nullopt));
    CHECK(ReadRegSettingInt("Test", "value", 5) == 5);
}

TEST_CASE("engine/settings: a language file replaces texts, and is never a printf format") {
    LinkedInterpreter interpreter;
    const ScopeExit forget(ForgetLanguage);
    const ScratchFile file("BKRDLANG", "[MAIN]\r\nX99=no\r\nX3057=one~two|three\r\nX3062=XXX\r\nX9503=%n%d %s%s\r\n");
    ForgetLanguage();

    CHECK(LoadText(MessageId{99}) != "no");
    CHECK(LoadText(Error::DivideByZero) == "Attempt to divide by zero");
    CHECK(interpreter.Evaluate("qrerrortextstring : qrerroradditionalinfo",
                               "IntControl(73, 1, 0, 0, 0)\nArrDimension(1, 'x')\n:QrErrorHandler") ==
          "one\ntwo\tthree%n2 %s%s");
}
