// Wine blocks no input, so BlockInput is replaced by a recorder.
#include "interaction/foreground.h"

#include <doctest.h>

namespace zor {
namespace {

std::string calls;

BOOL WINAPI RecordBlock(BOOL block) {
    calls += block ? "block " : "allow ";
    return TRUE;
}

TEST_CASE("interaction/foreground: input that is let through for a while goes back to the script's choice") {
    const Restore recorder(BlockInputEntry(), RecordBlock);
    InterpreterContext context;
    for (const bool ignored : {true, false}) {
        context.Settings.InputIgnored = ignored;
        const InputAllowed allowed(context);
    }
    CHECK(std::exchange(calls, {}) == "allow block allow allow ");

    const Restore older(Platform.IsWin2000OrLater, false);
    CHECK(!AllowUserInput(context, false));
    CHECK(calls.empty());
}

}  // namespace
}  // namespace zor
