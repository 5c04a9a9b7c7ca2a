// The trace of scripts that a host runs one after another, or one inside another.
#include <fstream>
#include <sstream>

#include "support/host_session.h"

namespace {

constexpr char kTraceFile[] = "C:\\runs.txt";

std::string TraceText() {
    std::ostringstream text;
    text << std::ifstream(kTraceFile, std::ios::binary).rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST_CASE("diagnostics/trace_runs: a run tells only of its own lines") {
    HostSession session;
    REQUIRE(session.Run("DebugTrace(104, 1)\nDebugTrace(10, 'C:\\runs.txt')\nx = 1").Succeeded);
    REQUIRE(session.Run("y = 2\nDebugTrace(0)").Succeeded);
    const std::string trace = TraceText();
    INFO(trace);
    CHECK(CountOf(trace, "x = 1") == 1);
    CHECK(trace.ends_with(";;;END OF JOB;;;\r\n\r\ny = 2\r\nVALUE INT => 2\r\n"));
    std::remove(kTraceFile);
}

TEST_CASE("diagnostics/trace_runs: a script run inside a line leaves that line's record alone") {
    HostSession session;
    session.OnEcho = [&] {
        if (session.Printed == "1|") REQUIRE(session.Run("z = 3").Succeeded);
    };
    REQUIRE(session.Run("DebugTrace(104, 1)\nDebugTrace(10, 'C:\\runs.txt')\nx = Echo(1) + 1\ny = 2\nDebugTrace(0)")
                .Succeeded);
    const std::string trace = TraceText();
    INFO(trace);
    CHECK(CountOf(trace, "x = Echo(1) + 1") == 1);
    CHECK(trace.find("\r\nz = 3\r\nVALUE INT => 3\r\n\r\n--- Normal termination ---") != std::string::npos);
    CHECK(trace.ends_with("\r\nx = Echo(1) + 1\r\nVALUE INT => 2\r\n\r\ny = 2\r\nVALUE INT => 2\r\n"));
    std::remove(kTraceFile);
}
