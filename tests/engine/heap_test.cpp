#include "engine/heap.h"

#include <doctest.h>

#include <cstring>
#include <random>

namespace zor {
namespace {

struct Heap : VHeap {
    static constexpr uint32_t kReserve = 1 << 20, kCommit = 4096;
    ZorHeapInfo Info{};
    std::vector<Fault> Faults;

    Heap() {
        Info.Base = VirtualAlloc(VirtualAlloc(nullptr, kReserve, MEM_RESERVE, PAGE_READWRITE), kCommit, MEM_COMMIT,
                                 PAGE_READWRITE);
        Init(Info.Base, kCommit, &Info);
        OnFault = [this](Fault fault, DWORD) { Faults.push_back(fault); };
    }
    ~Heap() { VirtualFree(Info.Base, 0, MEM_RELEASE); }
};

}  // namespace

TEST_CASE("engine/heap: blocks keep their bytes through growth, and join again when freed") {
    Heap heap;
    std::minstd_rand random(1);
    std::vector<std::pair<HeapOffset, std::string>> blocks(200);
    for (int step = 0; step < 20000; ++step) {
        auto& [offset, content] = blocks[random() % blocks.size()];
        if (offset) REQUIRE(std::memcmp(heap.At<char>(offset), content.data(), content.size()) == 0);
        heap.Free(offset);
        content.assign(random() % 900, static_cast<char>(step));
        offset = heap.Allocate(content.size());
        content.copy(heap.At<char>(offset), content.size());
    }
    for (const auto& block : blocks) heap.Free(block.first);

    CHECK(heap.Info.CommittedSize > Heap::kCommit);
    CHECK(heap.Measure().UsedBlocks == 0);
    CHECK(heap.Measure().FreeBlocks == 1);
    CHECK(heap.Faults.empty());
}

TEST_CASE("engine/heap: a request beyond the range fails quietly") {
    Heap heap;
    for (const size_t size : {size_t{Heap::kReserve}, size_t{0x7FFFFFF0}, size_t{0xFFFFFFF5}})
        CHECK(heap.Allocate(size) == 0);
    CHECK(heap.Faults.empty());
    CHECK(heap.Allocate(1000) != 0);
}

TEST_CASE("engine/heap: an overrun is reported when its neighbour is freed") {
    Heap heap;
    const HeapOffset upper = heap.Allocate(16), lower = heap.Allocate(16);
    std::memset(heap.At<char>(lower), 'x', 20);
    heap.Free(upper);
    CHECK((heap.Faults == std::vector{VHeap::Fault::TagBeforeBlock}));
}

}  // namespace zor
