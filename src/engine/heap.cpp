#include "engine/heap.h"

#include <algorithm>

namespace zor {
namespace {

constexpr uint32_t kUsedTag = 0x38373635;  // "5678"
constexpr uint32_t kFreeTag = 0x54535251;  // "QRST"

// A block begins with its tag and size and ends with its tag. A free block also has its links in the
// free list, and its size again before the closing tag.
constexpr uint32_t kSize = 4, kData = 8, kNext = 8, kPrevious = 12;
constexpr uint32_t kClosingTag = 4, kClosingSize = 8;  // counted back from the block's end
constexpr uint32_t kOverhead = kData + kClosingTag;
constexpr uint32_t kSmallestBlock = 28;

// The heap begins with two empty used blocks: the free list's sentinel, and one that holds the rover.
constexpr uint32_t kSentinel = 0, kHeaderBlockSize = 20, kRover = kHeaderBlockSize + kNext;
constexpr uint32_t kFirstBlock = 2 * kHeaderBlockSize;
constexpr uint32_t kTrailerSize = 16;

constexpr uint32_t kGrowthSlack = 32768;
constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kLargestHeap = 0x7FFF0000;

}  // namespace

bool VHeap::Init(void* base, uint32_t size, ZorHeapInfo* info) {
    size &= ~3u;
    base_ = size >= kFirstBlock + kSmallestBlock + kTrailerSize ? static_cast<std::byte*>(base) : nullptr;
    if (!base_) return false;
    info_ = info;
    end_ = size - kTrailerSize;

    std::fill_n(base_, kFirstBlock, std::byte{});
    for (const uint32_t block : {kSentinel, kHeaderBlockSize}) {
        Word(block) = Word(block + kHeaderBlockSize - kClosingTag) = kUsedTag;
    }
    MarkFree(kFirstBlock, end_ - kFirstBlock);
    Link(kFirstBlock);
    Word(end_) = kUsedTag;
    return true;
}

HeapOffset VHeap::Allocate(size_t size) {
    if (!base_ || size > kLargestHeap) return 0;
    const uint32_t need = std::max(static_cast<uint32_t>(size + kOverhead + 3) & ~3u, kSmallestBlock);

    uint32_t block = FindFreeBlock(need);
    if (block == kSentinel && Grow(need)) block = FindFreeBlock(need);
    return block == kSentinel ? 0 : Take(block, need) + kData;
}

void VHeap::Free(HeapOffset offset) {
    if (offset < kFirstBlock + kData || offset >= end_) return;
    uint32_t block = offset - kData;
    uint32_t size = Word(block + kSize);

    const uint32_t tagBefore = Word(block - kClosingTag);
    if (tagBefore != kUsedTag && tagBefore != kFreeTag) return Report(Fault::TagBeforeBlock);
    const uint32_t tagAfter = size <= end_ - block ? Word(block + size) : 0;
    if (tagAfter != kUsedTag && tagAfter != kFreeTag) return Report(Fault::TagAfterBlock);

    if (tagAfter == kFreeTag) {
        Unlink(block + size);
        size += Word(block + size + kSize);
    }
    if (tagBefore == kFreeTag) {
        block -= Word(block - kClosingSize);
        Unlink(block);
        size += Word(block + kSize);
    }
    MarkFree(block, size);
    Link(block);
}

std::span<const std::byte> VHeap::Bytes() const {
    return {base_, end_ + kTrailerSize};
}

VHeap::Usage VHeap::Measure() const {
    Usage usage;
    for (uint32_t block = kFirstBlock; block < end_;) {
        const uint32_t size = Word(block + kSize);
        if (size < kSmallestBlock || size > end_ - block) break;
        const bool free = Word(block) == kFreeTag;
        ++(free ? usage.FreeBlocks : usage.UsedBlocks);
        (free ? usage.FreeBytes : usage.UsedBytes) += size;
        block += size;
    }
    return usage;
}

/// Walks the circular free list once, from the rover on. The sentinel's size of 0 never fits.
uint32_t VHeap::FindFreeBlock(uint32_t need) {
    const uint32_t start = Word(kRover);
    do {
        const uint32_t block = Word(Word(kRover) + kNext);
        if (Word(block + kSize) >= need) return block;
        Word(kRover) = block;
    } while (Word(kRover) != start);
    return kSentinel;
}

/// Cuts from the top of a free block, which so keeps its place in the list.
uint32_t VHeap::Take(uint32_t block, uint32_t need) {
    const uint32_t size = Word(block + kSize);
    if (size - need < kSmallestBlock) {
        Unlink(block);
        MarkUsed(block, size);
        return block;
    }
    MarkFree(block, size - need);
    MarkUsed(block + size - need, need);
    return block + size - need;
}

bool VHeap::Grow(uint32_t need) {
    if (!info_) return false;
    const uint64_t committed =
        (uint64_t{end_} + kTrailerSize + need + kGrowthSlack + kPageSize - 1) & ~uint64_t{kPageSize - 1};
    if (committed > kLargestHeap) return false;

    // Committing from the base makes the system refuse anything beyond the host's reservation.
    if (!VirtualAlloc(base_, static_cast<size_t>(committed), MEM_COMMIT, PAGE_READWRITE)) {
        const DWORD code = GetLastError();
        const bool exhausted =
            code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_INVALID_ADDRESS || code == ERROR_COMMITMENT_LIMIT;
        if (!exhausted) Report(Fault::CommitFailed, code);
        return false;
    }
    info_->Base = base_;
    info_->CommittedSize = static_cast<uint32_t>(committed);

    const uint32_t block = end_;
    end_ = info_->CommittedSize - kTrailerSize;
    MarkUsed(block, end_ - block);
    Word(end_) = kUsedTag;
    Free(block + kData);
    return true;
}

void VHeap::MarkUsed(uint32_t block, uint32_t size) {
    Word(block) = Word(block + size - kClosingTag) = kUsedTag;
    Word(block + kSize) = size;
}

void VHeap::MarkFree(uint32_t block, uint32_t size) {
    Word(block) = Word(block + size - kClosingTag) = kFreeTag;
    Word(block + kSize) = Word(block + size - kClosingSize) = size;
}

void VHeap::Link(uint32_t block) {
    const uint32_t first = Word(kSentinel + kNext);
    Word(block + kNext) = first;
    Word(block + kPrevious) = kSentinel;
    Word(first + kPrevious) = Word(kSentinel + kNext) = block;
}

void VHeap::Unlink(uint32_t block) {
    const uint32_t next = Word(block + kNext);
    const uint32_t previous = Word(block + kPrevious);
    Word(previous + kNext) = next;
    Word(next + kPrevious) = previous;
    if (Word(kRover) == block) Word(kRover) = kSentinel;
}

void VHeap::Report(Fault fault, DWORD code) const {
    if (OnFault) OnFault(fault, code);
}

}  // namespace zor
