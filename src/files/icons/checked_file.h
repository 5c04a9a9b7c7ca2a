// The one way in which ICO, NE and PE files are read: no offset or size that they hold is trusted.
#pragma once

#include <vector>

#include "base/file_io.h"

namespace zor {

class CheckedFile {
public:
    explicit CheckedFile(OwnedHandle file)
        : file_(std::move(file)), size_(file_ ? GetFileSizeByHandle(file_.get()).value_or(0) : 0) {}

    explicit operator bool() const { return static_cast<bool>(file_); }

    bool Holds(uint64_t offset, uint64_t size) const { return offset <= size_ && size <= size_ - offset; }

    /// Nothing unless all the records lie in the file.
    template <typename Record>
    std::optional<std::vector<Record>> ReadArray(uint64_t offset, uint32_t count) const {
        if (!SeekTo(offset, uint64_t{count} * sizeof(Record))) return std::nullopt;
        std::vector<Record> records(count);
        const size_t size = records.size() * sizeof(Record);
        if (size > 0 && ReadFileBytes(file_.get(), records.data(), size) != size) return std::nullopt;
        return records;
    }

    template <typename Record>
    std::optional<Record> Read(uint64_t offset) const {
        const auto records = ReadArray<Record>(offset, 1);
        return records ? std::optional(records->front()) : std::nullopt;
    }

    /// It never makes the file longer.
    bool Overwrite(uint64_t offset, std::span<const char> bytes) const {
        return SeekTo(offset, bytes.size()) && WriteFileBytes(file_.get(), bytes.data(), bytes.size());
    }

private:
    bool SeekTo(uint64_t offset, uint64_t size) const {
        return Holds(offset, size) && SeekFileHandle(file_.get(), static_cast<int64_t>(offset));
    }

    OwnedHandle file_;
    uint64_t size_;
};

}  // namespace zor
