// Wine keeps no performance data of processes, so the block is built here.
#include "system/windows/performance_data.h"

#include <doctest.h>
#include <winperf.h>

namespace zor {
namespace {

using namespace std::literals;

constexpr DWORD kIdCounter = 784;

struct Instance {
    PERF_INSTANCE_DEFINITION Definition{};
    wchar_t Name[12]{};
    struct {
        DWORD ByteLength = sizeof(*this), Threads = 3, Id = 0;
    } Counters;

    Instance(std::wstring_view name, DWORD id) {
        Definition.ByteLength = offsetof(Instance, Counters);
        Definition.NameOffset = offsetof(Instance, Name);
        Definition.NameLength = (name.copy(Name, name.size()) + 1) * sizeof(wchar_t);
        Counters.Id = id;
    }
};

struct Block {
    PERF_DATA_BLOCK Header{};
    PERF_OBJECT_TYPE Object{};
    PERF_COUNTER_DEFINITION Counters[2]{};
    Instance Instances[2]{{L"notepad", 44}, {L"saver.scr", 48}};

    Block() {
        Header.HeaderLength = offsetof(Block, Object);
        Header.NumObjectTypes = 1;
        Object.HeaderLength = offsetof(Block, Counters) - Header.HeaderLength;
        Object.DefinitionLength = offsetof(Block, Instances) - Header.HeaderLength;
        Object.NumCounters = Object.NumInstances = 2;
        for (const DWORD index : {0, 1}) {
            Counters[index].ByteLength = sizeof Counters[index];
            Counters[index].CounterNameTitleIndex = kIdCounter - 1 + index;
            Counters[index].CounterOffset = (index + 1) * sizeof(DWORD);
        }
    }

    auto Processes(size_t size = sizeof(Block), DWORD counter = kIdCounter) const {
        return ProcessesInPerformanceData({reinterpret_cast<const BYTE*>(this), size}, counter);
    }
};

TEST_CASE("system/windows/performance_data: names and ids of the instances") {
    const auto processes = Block().Processes().value();
    REQUIRE(processes.size() == 2);
    CHECK((processes[0].Name == L"notepad" && processes[0].Id == 44));
    CHECK((processes[1].Name == L"saver.scr" && processes[1].Id == 48));
}

TEST_CASE("system/windows/performance_data: a missing counter and damaged data give no list") {
    Block block;
    CHECK(!block.Processes(sizeof block, 1));
    for (size_t size = 0; size < offsetof(Block, Instances) + sizeof block.Instances; ++size)
        CHECK(!block.Processes(size));
    block.Instances[1].Definition.NameLength = MAXDWORD;
    CHECK(!block.Processes());
}

TEST_CASE("system/windows/performance_data: a counter's index by its name") {
    const auto names =
        "2\0System\0"
        "230\0Process\0"
        "784\0ID Process\0"sv;
    CHECK(FindPerfCounterIndex(names, "Process") == "230");
    CHECK(FindPerfCounterIndex(names, "ID Process") == "784");
    CHECK(FindPerfCounterIndex(names, "process").empty());
    CHECK(FindPerfCounterIndex(names, "230").empty());
}

}  // namespace
}  // namespace zor
