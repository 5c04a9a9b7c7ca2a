#include <windows.h>

#include <psapi.h>

#include <cstring>

#include "base/owners.h"
#include "files/fit_text.h"
#include "files/transfer.h"
#include "support/host_session.h"
#include "support/linked_interpreter.h"
#include "support/scratch_file.h"

using namespace zor;

TEST_CASE("files/transfer: port names") {
    for (const char* port : {"C:\\d\\LPT1", "d/com9", "USB001"}) CHECK(IsPortName<char>(port));
    for (const char* file : {"", "COM", "COM10", "LPT0", "USB12", "USBX01", "LPT1\\a"}) CHECK(!IsPortName<char>(file));
}

TEST_CASE("files/fit_text: a path loses its middle") {
    const auto fitted = [](int width) {
        const OwnedWindow control(
            CreateWindowA("STATIC", "", WS_POPUP, 0, 0, width, 20, nullptr, nullptr, nullptr, nullptr));
        return FitTextToControl<char>(control.get(), "C:\\a rather long directory\\name.txt");
    };
    CHECK(fitted(900).find("...") == npos);
    CHECK(fitted(2) == fitted(900));

    const std::string shortened = fitted(130);
    CHECK(shortened.starts_with("C:\\"));
    CHECK(shortened.ends_with("txt"));
    const size_t left = shortened.find("..."), right = shortened.size() - left - 3;
    CHECK(left - right <= 1);
}

TEST_CASE("files/script_files: the host's error mode is kept, and teardown closes what is open") {
    const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HostSession().Run(R"(FileOpen("C:\left open", "write"))");
    CHECK(SetErrorMode(previous) == SEM_NOOPENFILEERRORBOX);
    CHECK(DeleteFileA("C:\\left open"));
}

// The system reads an old program's header from wherever its reading stopped when the file's offset of it is
// negative, and it measures the resource table up to the next table. With such a file it asked for four
// gigabytes. A 32-bit process cannot be given them.
TEST_CASE("files/versions: the system is not asked to read a program whose header or resource table is askew" *
          doctest::skip(sizeof(void*) == 4)) {
    struct Askew {
        int32_t HeaderOffset;
        uint16_t Tables[2];  // where the resource table starts, and where the next one does
    };
    for (const Askew askew : {Askew{64, {0xFFFF, 0x58}}, Askew{-16, {0x40, 0x58}}}) {
        CAPTURE(askew.HeaderOffset);
        std::string exe(256, '\0');
        exe.replace(0, 2, "MZ");
        std::memcpy(&exe[offsetof(IMAGE_DOS_HEADER, e_lfanew)], &askew.HeaderOffset, sizeof askew.HeaderOffset);
        exe.replace(64, 2, "NE");
        std::memcpy(&exe[64 + offsetof(IMAGE_OS2_HEADER, ne_rsrctab)], askew.Tables, sizeof askew.Tables);
        const ScratchFile file("C:\\old.exe", exe);
        const auto peak = [] {
            PROCESS_MEMORY_COUNTERS memory{};
            GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
            return memory.PeakWorkingSetSize;
        };
        const size_t before = peak();
        CHECK(LinkedInterpreter().Evaluate(R"(FileVerInfo("C:\old.exe", "", ""))") == "NONE");
        CHECK(peak() < before + (256 << 20));
    }
}
