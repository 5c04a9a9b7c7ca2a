// The string heap: a boundary-tag allocator with next-fit placement, inside an address range that the
// host has reserved. Blocks are named by offsets, and never move.
#pragma once

#include <functional>

#include "engine/records.h"

namespace zor {

class VHeap {
public:
    enum class Fault { TagBeforeBlock, TagAfterBlock, CommitFailed };

    /// Told of damage and of unexpected system errors, with the system's error code for CommitFailed.
    std::function<void(Fault, DWORD)> OnFault;

    /// Lays out an empty heap over `size` committed bytes. Without `info` it cannot grow.
    bool Init(void* base, uint32_t size, ZorHeapInfo* info);
    bool IsBound() const { return base_ != nullptr; }

    /// At least `size` bytes, or 0 when the heap is exhausted.
    HeapOffset Allocate(size_t size);
    void Free(HeapOffset offset);

    template <typename T>
    T* At(HeapOffset offset) const {
        return offset ? reinterpret_cast<T*>(base_ + offset) : nullptr;
    }

    /// All that is committed.
    std::span<const std::byte> Bytes() const;

    bool Contains(const void* address) const {
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base_) < end_;
    }

    struct Usage {
        uint32_t UsedBlocks = 0, UsedBytes = 0, FreeBlocks = 0, FreeBytes = 0;
    };
    Usage Measure() const;

private:
    uint32_t& Word(uint32_t offset) const { return *reinterpret_cast<uint32_t*>(base_ + offset); }
    uint32_t FindFreeBlock(uint32_t need);
    uint32_t Take(uint32_t block, uint32_t need);
    bool Grow(uint32_t need);
    void MarkUsed(uint32_t block, uint32_t size);
    void MarkFree(uint32_t block, uint32_t size);
    void Link(uint32_t block);
    void Unlink(uint32_t block);
    void Report(Fault fault, DWORD code = 0) const;

    std::byte* base_ = nullptr;
    uint32_t end_ = 0;  // the offset of the tag that follows the last block
    ZorHeapInfo* info_ = nullptr;
};

}  // namespace zor
