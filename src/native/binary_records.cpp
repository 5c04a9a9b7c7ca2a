// A buffer as a table of records of one size: hashed by a text key, or sorted by any key.
#include <cstring>
#include <numeric>

#include "native/binary_buffer.h"

namespace zor {
namespace {

/// The table is the whole buffer, whatever its end of data.
struct RecordTable {
    BinarySlot& Buffer;
    int32_t RecordSize, KeyOffset, KeySize;

    size_t Count() const { return Buffer.Size / RecordSize; }
    char* Record(size_t index) const { return Buffer.Data + index * RecordSize; }
    char* Key(size_t index) const { return Record(index) + KeyOffset; }
    std::string_view KeyText(size_t index) const { return UpToTerminator(Key(index), KeySize); }
};

bool CheckLayout(InterpreterContext& context, const RecordTable& table) {
    if (table.RecordSize < 1) return context.Fail(Error::BadRecordSize);
    if (table.KeyOffset < 0) return context.Fail(Error::BadKeyOffset);
    if (table.KeySize < 1) return context.Fail(Error::BadKeySize);
    if (table.KeySize > table.RecordSize - table.KeyOffset) return context.Fail(Error::KeyBeyondRecord);
    return table.Count() > 0 || context.Fail(Error::RecordLargerThanBuffer);
}

/// Tables are stored in files, so this must never change: the bytes are signed, and case counts here
/// although it does not when keys are compared.
size_t HashKeyString(std::string_view key, size_t modulus) {
    uint32_t hash = 0;
    for (const int8_t byte : key) hash = hash * 2 + byte;
    return modulus ? hash % modulus : 0;
}

size_t DoBinaryHashRec(InterpreterContext& context, BinarySlot& buffer, int32_t recordSize, int32_t keyOffset,
                       int32_t keySize, Text<char> key) {
    const RecordTable table{buffer, recordSize, keyOffset, keySize};
    if (!CheckLayout(context, table)) return 0;
    if (key.empty()) return context.Fail(Error::HashKeyEmpty);
    if (std::ssize(key) > keySize) return context.Fail(Error::HashKeyTooLong);

    const size_t home = HashKeyString(key, table.Count() - 1);
    for (size_t probe = 0; probe < table.Count(); ++probe) {
        const size_t index = (home + probe) % table.Count();
        const std::string stored(table.KeyText(index));
        if (stored.empty()) {
            std::memcpy(table.Key(index), key.c_str(), std::min<size_t>(key.size() + 1, keySize));
        } else if (lstrcmpiA(stored.c_str(), key.c_str()) != 0) {
            continue;
        }
        buffer.Eod = buffer.Size;
        return index * recordSize;
    }
    return context.Fail(Error::HashTableFull);
}

using RecordIndex = std::span<uint32_t>;

template <typename Less>
void SortByInsertion(RecordIndex items, Less less) {
    for (size_t next = 1; next < items.size(); ++next) {
        for (size_t at = next; at > 0 && less(items[at], items[at - 1]); --at) std::swap(items[at], items[at - 1]);
    }
}

/// Splits around the median of three, and gives the parts before and behind it.
template <typename Less>
std::pair<RecordIndex, RecordIndex> Partition(RecordIndex items, Less less) {
    const auto order = [&](size_t first, size_t second) {
        if (less(items[second], items[first])) std::swap(items[first], items[second]);
    };
    size_t up = 1, down = items.size() - 1;
    std::swap(items[0], items[items.size() / 2]);
    order(up, down);
    order(0, down);
    order(up, 0);

    for (;;) {
        do ++up;
        while (up + 1 < items.size() && less(items[up], items[0]));
        do --down;
        while (down > 0 && less(items[0], items[down]));
        if (down < up) break;
        std::swap(items[up], items[down]);
    }
    std::swap(items[0], items[down]);
    return {items.first(down), items.subspan(up)};
}

/// Not std::sort: scripts see the order of equal keys, so it must not depend on the library, and keys
/// such as NaN have no consistent order.
template <typename Less>
void SortRecordIndex(RecordIndex items, Less less) {
    constexpr size_t kMostForInsertion = 7;
    while (items.size() > kMostForInsertion) {
        auto [smaller, larger] = Partition(items, less);
        if (smaller.size() > larger.size()) std::swap(smaller, larger);
        SortRecordIndex(smaller, less);
        items = larger;
    }
    SortByInsertion(items, less);
}

/// `less` compares two records by their numbers.
template <typename Less>
bool SortRecords(InterpreterContext& context, const RecordTable& table, bool descending, Less less) {
    const size_t size = table.Count() * table.RecordSize;
    const auto numbers = WorkBlock<uint32_t>(context, table.Count(), Error::RecordTableMemory);
    const auto sorted = WorkBlock<char>(context, size, Error::RecordTableMemory);
    if (context.Failed()) return false;

    const RecordIndex index(numbers.get(), table.Count());
    std::iota(index.begin(), index.end(), 0);
    SortRecordIndex(index, [&](uint32_t a, uint32_t b) { return descending ? less(b, a) : less(a, b); });

    char* out = sorted.get();
    for (const uint32_t number : index) out = std::copy_n(table.Record(number), table.RecordSize, out);
    return table.Buffer.Write(0, {sorted.get(), size});
}

template <typename Number>
bool SortByNumber(InterpreterContext& context, RecordTable table, bool descending) {
    table.KeySize = sizeof(Number);
    const auto key = [&](uint32_t record) {
        Number number;
        std::memcpy(&number, table.Key(record), sizeof number);
        return number;
    };
    return CheckLayout(context, table) &&
           SortRecords(context, table, descending, [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
}

bool SortByText(InterpreterContext& context, const RecordTable& table, bool descending) {
    if (!CheckLayout(context, table)) return false;
    const size_t width = size_t{1} + table.KeySize;  // a key that fills its field has no terminator
    const auto keys = WorkBlock<char>(context, table.Count() * width, Error::RecordTableMemory);
    if (!keys) return false;
    for (size_t record = 0; record < table.Count(); ++record) table.KeyText(record).copy(&keys[record * width], npos);

    return SortRecords(context, table, descending, [&](uint32_t a, uint32_t b) {
        const char *first = &keys[a * width], *second = &keys[b * width];
        const int order = lstrcmpiA(first, second);
        return (order != 0 ? order : lstrcmpA(first, second)) < 0;
    });
}

bool DoBinarySort(InterpreterContext& context, BinarySlot& buffer, int32_t recordSize, int32_t keyOffset,
                  int32_t keySize, int32_t flags) {
    enum { kByteKey = 1, kWordKey = 2, kDwordKey = 4, kFloatKey = 8, kDescending = 16 };
    const RecordTable table{buffer, recordSize, keyOffset, keySize};
    const bool descending = flags & kDescending;
    if (flags & kByteKey) return SortByNumber<uint8_t>(context, table, descending);
    if (flags & kWordKey) return SortByNumber<uint16_t>(context, table, descending);
    if (flags & kDwordKey) return SortByNumber<uint32_t>(context, table, descending);
    if (flags & kFloatKey) return SortByNumber<double>(context, table, descending);
    return SortByText(context, table, descending);
}

}  // namespace

BUILTIN(BinaryHashRec, Quiet(Bind<DoBinaryHashRec>));
BUILTIN(BinarySort, Quiet(Bind<DoBinarySort>));

}  // namespace zor
