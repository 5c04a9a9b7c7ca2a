// Numbers in a buffer, and copying, comparing and combining ranges of bytes.
#include <cstring>
#include <functional>

#include "native/binary_buffer.h"

namespace zor {
namespace {

/// What a script sees of a number that is stored as `Stored`.
template <typename Stored>
using Seen = std::conditional_t<std::is_floating_point_v<Stored>, double, uint32_t>;

/// Reading raises the end of data too: scripts rely on that after a DLL has filled the buffer.
template <typename Stored>
Seen<Stored> DoBinaryPeek(InterpreterContext& context, BinarySlot& buffer, int32_t offset) {
    constexpr int32_t kWidth = sizeof(Stored);
    if (offset < 0) return context.Fail(Error::BadBinaryOffset);
    if (!buffer.Holds(offset, kWidth)) return context.Fail(Error::PeekBeyondBuffer);
    buffer.RaiseEod(offset + kWidth);
    Stored value;
    std::memcpy(&value, buffer.Data + offset, kWidth);
    return value;
}

template <typename Stored>
void Store(BinarySlot& buffer, int32_t offset, Seen<Stored> value) {
    const auto stored = static_cast<Stored>(value);
    std::memcpy(buffer.Data + offset, &stored, sizeof stored);
}

template <typename Stored>
Seen<Stored> DoBinaryPoke(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Seen<Stored> value) {
    const Seen<Stored> previous = DoBinaryPeek<Stored>(context, buffer, offset);
    if (context.Failed()) return 0;
    if constexpr (sizeof(Stored) < sizeof(int32_t)) {
        constexpr int32_t kLimit = 1 << (8 * sizeof(Stored));
        const auto number = static_cast<int32_t>(value);
        if (number < -kLimit || number >= kLimit) return context.Fail(Error::PokeValueOutOfRange);
    }
    Store<Stored>(buffer, offset, value);
    return previous;
}

template <typename Stored>
Seen<Stored> DoBinaryIncr(InterpreterContext& context, BinarySlot& buffer, int32_t offset) {
    const Seen<Stored> next = DoBinaryPeek<Stored>(context, buffer, offset) + 1;
    if (!context.Failed()) Store<Stored>(buffer, offset, next);
    return next;
}

int32_t DoBinaryCopy(InterpreterContext& context, BinarySlot& target, int32_t to, BinarySlot& source, int32_t from,
                     int32_t count) {
    if (to < 0 || from < 0) return context.Fail(Error::BadBinaryOffset);
    if (to >= target.Size || from >= source.Size) return context.Fail(Error::CopyOffsetBeyondBuffer);
    if (count > target.Size - to) return context.Fail(Error::CopyDoesNotFit);
    target.RaiseEod(to + count);
    if (count > source.Size - from) return context.Fail(Error::CopySourceBeyondBuffer);

    if (&target == &source && to > from && to - from < count) {
        // An overlapping copy repeats its first bytes, which scripts use as a fill.
        for (int32_t index = 0; index < count; ++index) target.Data[to + index] = source.Data[from + index];
    } else if (count > 0) {
        std::memmove(target.Data + to, source.Data + from, count);
    }
    return count;
}

bool DoBinaryCompare(InterpreterContext& context, BinarySlot& a, int32_t atA, BinarySlot& b, int32_t atB,
                     int32_t count) {
    if (atA < 0 || atB < 0) return context.Fail(Error::BadBinaryOffset);
    if (count < 0) return context.Fail(Error::BadBinaryCount);
    if (atA >= a.Size || atB >= b.Size) return context.Fail(Error::OffsetBeyondBuffer);
    if (!a.Holds(atA, count) || !b.Holds(atB, count)) return context.Fail(Error::CountBeyondBuffer);
    return atA + count <= a.Eod && atB + count <= b.Eod && std::memcmp(a.Data + atA, b.Data + atB, count) == 0;
}

template <typename Operation>
bool DoBinaryBitwise(InterpreterContext& context, BinarySlot& target, int32_t to, BinarySlot& source, int32_t from,
                     int32_t count) {
    if (to < 0 || from < 0) return context.Fail(Error::BadBinaryOffset);
    if (count < 0) return context.Fail(Error::BadBinaryCount);
    if (to >= target.Size || from >= source.Size) return context.Fail(Error::OffsetBeyondBuffer);
    if (to >= target.Eod || from >= source.Eod) return context.Fail(Error::OffsetBeyondEod);
    if (!target.Holds(to, count) || !source.Holds(from, count)) return context.Fail(Error::CountBeyondBuffer);
    if (to + count > target.Eod || from + count > source.Eod) return context.Fail(Error::CountBeyondEod);

    char* const out = target.Data + to;
    const char* const in = source.Data + from;
    for (int32_t index = 0; index < count; ++index) out[index] = Operation()(out[index], in[index]);
    return true;
}

}  // namespace

int32_t PokeByte(InterpreterContext& context, BinarySlot& buffer, int32_t offset, int32_t value) {
    return DoBinaryPoke<uint8_t>(context, buffer, offset, value);
}

BUILTIN(BinaryAnd, Quiet(Bind<DoBinaryBitwise<std::bit_and<char>>>));
BUILTIN(BinaryCompare, Quiet(Bind<DoBinaryCompare>));
BUILTIN(BinaryCopy, Quiet(Bind<DoBinaryCopy>));
BUILTIN(BinaryIncr, Quiet(Bind<DoBinaryIncr<uint8_t>>));
BUILTIN(BinaryIncr2, Quiet(Bind<DoBinaryIncr<uint16_t>>));
BUILTIN(BinaryIncr4, Quiet(Bind<DoBinaryIncr<uint32_t>>));
BUILTIN(BinaryIncrFlt, Quiet(Bind<DoBinaryIncr<double>>));
BUILTIN(BinaryOr, Quiet(Bind<DoBinaryBitwise<std::bit_or<char>>>));
BUILTIN(BinaryPeek, Quiet(Bind<DoBinaryPeek<uint8_t>>));
BUILTIN(BinaryPeek2, Quiet(Bind<DoBinaryPeek<uint16_t>>));
BUILTIN(BinaryPeek4, Quiet(Bind<DoBinaryPeek<uint32_t>>));
BUILTIN(BinaryPeekFlt, Quiet(Bind<DoBinaryPeek<double>>));
BUILTIN(BinaryPoke, Quiet(Bind<DoBinaryPoke<uint8_t>>));
BUILTIN(BinaryPoke2, Quiet(Bind<DoBinaryPoke<uint16_t>>));
BUILTIN(BinaryPoke4, Quiet(Bind<DoBinaryPoke<uint32_t>>));
BUILTIN(BinaryPokeFlt, Quiet(Bind<DoBinaryPoke<double>>));
BUILTIN(BinaryXor, Quiet(Bind<DoBinaryBitwise<std::bit_xor<char>>>));

}  // namespace zor
