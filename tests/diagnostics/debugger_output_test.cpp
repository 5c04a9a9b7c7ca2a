// What a viewer of the system's debugger output receives.
#include <doctest.h>
#undef MESSAGE  // the message lists have a macro of this name

#include "support/linked_interpreter.h"

namespace zor {
namespace {

// Sending raises a system exception, which emulation does not survive while the listener's thread exists.
constexpr bool kEmulated = sizeof(void*) == 4;

/// Listens as such viewers do: a sender waits until the shared page is free, fills it and signals.
class OutputListener {
public:
    OutputListener() {
        REQUIRE(page_);
        SetEvent(pageFree_.get());
        thread_ = OwnedHandle(CreateThread(nullptr, 0, Listen, this, 0, nullptr));
    }
    ~OutputListener() {
        Finish();
        UnmapViewOfFile(page_);
    }

    /// All that this process has sent.
    const std::string& Finish() {
        SetEvent(finished_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
        return heard_;
    }

private:
    struct Page {
        DWORD Sender;
        char Text[4092];
    };

    static DWORD WINAPI Listen(void* listener) {
        auto& self = *static_cast<OutputListener*>(listener);
        const HANDLE events[] = {self.pageFilled_.get(), self.finished_.get()};
        while (WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE) == WAIT_OBJECT_0) {
            if (self.page_->Sender == GetCurrentProcessId()) self.heard_ += self.page_->Text;
            SetEvent(self.pageFree_.get());
        }
        return 0;
    }

    const OwnedHandle mapping_{
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Page), "DBWIN_BUFFER")};
    const Page* const page_ = static_cast<Page*>(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    const OwnedHandle pageFree_{CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY")};
    const OwnedHandle pageFilled_{CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY")};
    const OwnedHandle finished_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    OwnedHandle thread_;
    std::string heard_;
};

std::string OutputOf(LinkedInterpreter& interpreter, std::string_view script) {
    OutputListener listener;
    CHECK(interpreter.Run(script) == 0);
    return listener.Finish();
}

}  // namespace

TEST_CASE("diagnostics/debugger_output: DebugData" * doctest::skip(kEmulated)) {
    LinkedInterpreter interpreter;
    interpreter.Context().Settings.LogMode = 0;
    CHECK(OutputOf(interpreter, "DebugData('step', 6 * 7)") == "DebugData:step 42\r\n");
}

TEST_CASE("diagnostics/debugger_output: a trace, with a record that is longer than the shared page" *
          doctest::skip(kEmulated)) {
    LinkedInterpreter interpreter;
    const std::string output = OutputOf(interpreter,
                                        "DebugTrace(104, 1)\n"
                                        "DebugTrace(10, '*DEBUGDATA*')\n"
                                        "x = 6 * 7\n"
                                        "DebugTrace(3, StrFill('-', 9000))\n");
    CHECK(output.find("*** Debug Initialized ***") != npos);
    CHECK(output.find("VALUE INT => 42\r\n\r\n" + std::string(9000, '-') + "\r\n") != npos);
    CHECK(output.ends_with("--- Normal termination ---\r\n\r\n;;;END OF JOB;;;\r\n"));
}

}  // namespace zor
