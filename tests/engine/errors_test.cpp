// What a host finds of an error's additional information once a run has ended.
#include "engine/context.h"
#include "support/host_session.h"
#include "support/linked_interpreter.h"

using namespace zor;

TEST_CASE("engine/errors: the details of the error that ended a run stay for the host, and no later run has them") {
    LinkedInterpreter interpreter;
    const std::string& details = interpreter.Context().Errors.ExtraErrorInfo;
    CHECK(interpreter.Run("x = undefinedfn") == 3052);
    CHECK(details == "Uninitialized variable or undefined function:\n\n    undefinedfn");

    CHECK(interpreter.Evaluate("qrerroradditionalinfo", "ErrorMode(@OFF)\nx = FileGet(\"missing.txt\")") == "");
    CHECK(interpreter.Run("x = 1 / 0") == 3062);
    CHECK(details.empty());
}

TEST_CASE("engine/errors: an event that runs after the end of a run leaves the details of the error that ended it") {
    RegisterComFixture();
    LinkedInterpreter interpreter;
    // The event comes in the pump after the failed line, and goes on past a minor error of its own.
    CHECK(interpreter.Run(R"(#DefineFunction Ping()
ErrorMode(@OFF)
LogDisk("Q")
#EndFunction
p = ObjectCreate("ZorTest.Probe")
ObjectEventAdd(p, "Ping", "Ping")
x = p.Post(1) + undefinedfn)") == 3052);
    CHECK(interpreter.Context().Errors.ExtraErrorInfo ==
          "Uninitialized variable or undefined function:\n\n    undefinedfn");
}

TEST_CASE("engine/errors: a script that cannot be loaded is reported without the details of the run before") {
    LinkedInterpreter interpreter;
    CHECK(interpreter.Run("x = undefinedfn") == 3052);
    constexpr std::string_view kEncoded = "\x01 an encoded script";
    const OwnedGlobal text(GlobalAlloc(GHND, kEncoded.size() + 1));
    kEncoded.copy(LockedGlobal<char>(text.get()).get(), kEncoded.size());
    CHECK_FALSE(ProcessDaBatBuffer(interpreter.Window(), interpreter.Handle(), text.get(), nullptr, nullptr));
    CHECK(interpreter.Context().Errors.ExtraErrorInfo.empty());
}
