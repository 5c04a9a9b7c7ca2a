// What a host finds of an error's additional information once a run has ended.
#include "engine/context.h"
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
