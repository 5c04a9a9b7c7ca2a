// Finding, counting and replacing runs of bytes in a buffer.
#include <cstring>

#include "native/binary_buffer.h"
#include "native/byte_pattern.h"
#include "native/hex.h"

namespace zor {
namespace {

constexpr int32_t kExactCase = 1;

/// The position of a match, or -1. The empty pattern finds a byte that is not 0. A backward search
/// finds what ends at or before `offset`, even beyond the end of data.
int32_t Search(InterpreterContext& context, const BinarySlot& buffer, int32_t offset, const BytePattern& pattern,
               bool backward) {
    if (offset < 0) return context.Fail(Error::BadBinaryOffset);
    if (offset >= buffer.Size) return context.Fail(Error::SearchOffsetBeyondBuffer);

    const std::string_view bytes(buffer.Data, backward ? offset + 1 : buffer.Eod);
    size_t found;
    if (pattern.size() == 0) {
        found = backward ? bytes.find_last_not_of('\0') : bytes.find_first_not_of('\0', offset);
    } else {
        found = backward ? pattern.FindLast(bytes) : pattern.Find(bytes, offset);
    }
    return found == npos ? -1 : static_cast<int32_t>(found);
}

template <bool exact>
int32_t DoBinaryIndex(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<char> text, bool backward) {
    return std::max(Search(context, buffer, offset, {text, exact}, backward), 0);
}

int32_t DoBinaryIndexEx(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<char> text, bool backward,
                        int32_t matchCase) {
    return Search(context, buffer, offset, {text, matchCase == kExactCase}, backward);
}

std::string BytesOfItem(InterpreterContext& context, const Value& item) {
    if (IsBinaryHandle(item)) {
        const BinarySlot* buffer = GetBinarySlot(context, item.Integer);
        return buffer ? std::string(buffer->Contents()) : "";
    }
    if (!item.Has(kAnsiText)) return context.Fail(Error::BadSearchItem);
    if (auto bytes = HexToBytes(item.AsText<char>())) return *std::move(bytes);
    return context.Fail(Error::BadHexSearchItem);
}

int32_t DoBinaryIndexBin(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Value& item, bool backward,
                         bool exact) {
    const std::string bytes = BytesOfItem(context, item);
    return bytes.empty() ? offset : Search(context, buffer, offset, {bytes, exact}, backward);
}

int32_t DoBinaryStrCnt(InterpreterContext& context, BinarySlot& buffer, int32_t first, int32_t last, Text<char> text) {
    if (last < first) std::swap(first, last);
    if (first < 0 || last >= buffer.Size) return context.Fail(Error::SearchOffsetBeyondBuffer);
    if (last >= buffer.Eod) return context.Fail(Error::OffsetBeyondEod);
    if (text.empty()) return 0;

    const std::string_view bytes = buffer.Contents().substr(0, last + text.size());
    int32_t count = 0;
    for (size_t at = bytes.find(text, first); at != npos; at = bytes.find(text, at + text.size())) ++count;
    return count;
}

int32_t DoBinaryReplace(InterpreterContext& context, BinarySlot& buffer, Text<char> search, Text<char> replacement,
                        int32_t matchCase) {
    // The empty text stands for a zero byte, which no text can hold.
    const BytePattern pattern({search.c_str(), std::max<size_t>(search.size(), 1)}, matchCase == kExactCase);
    const auto work = WorkBlock<char>(context, buffer.Size, Error::OutOfMemory);
    if (!work) return 0;

    const int64_t growth = std::ssize(replacement) - static_cast<int64_t>(pattern.size());
    std::string_view rest = buffer.Contents();
    char* out = work.get();
    int32_t count = 0;
    for (size_t at; (at = pattern.Find(rest)) != npos; rest.remove_prefix(at + pattern.size())) {
        if (++count * growth > buffer.Size - buffer.Eod) return context.Fail(Error::NoRoomToReplace);
        out += rest.copy(out, at);
        out += replacement.copy(out, npos);
    }
    out += rest.copy(out, npos);

    std::memcpy(buffer.Data, work.get(), buffer.Size);  // with the zeros behind the result
    buffer.Eod = static_cast<int32_t>(out - work.get());
    return count;
}

}  // namespace

BUILTIN(BinaryIndex, Quiet(Bind<DoBinaryIndex<true>>));
BUILTIN(BinaryIndexBin, Quiet(Bind<DoBinaryIndexBin>));
BUILTIN(BinaryIndexEx, Quiet(Bind<DoBinaryIndexEx>));
BUILTIN(BinaryIndexNc, Quiet(Bind<DoBinaryIndex<false>>));
BUILTIN(BinaryReplace, Quiet(Bind<DoBinaryReplace>));
BUILTIN(BinaryStrCnt, Quiet(Bind<DoBinaryStrCnt>));

}  // namespace zor
