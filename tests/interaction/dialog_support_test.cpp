// The table through which a dialog's procedure finds its interpreter.
#include "interaction/dialog_support.h"

#include "support/linked_interpreter.h"

using namespace zor;

TEST_CASE("interaction/dialog_support: any number of dialogs find their interpreter, but not after its teardown") {
    OwnedWindow dialog;
    {
        const LinkedInterpreter interpreter;
        for (int count = 0; count < 110; ++count) {
            dialog.reset(
                CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, GetDesktopWindow(), nullptr, nullptr, nullptr));
            RegisterDialogContext(dialog.get(), interpreter.Context());
            REQUIRE(DlgPointLookup(dialog.get()) == &interpreter.Context());
        }
    }
    CHECK(DlgPointLookup(dialog.get()) == nullptr);
}
