// Binary buffers: blocks of raw bytes that a script holds by handle.
#pragma once

#include "engine/builtin.h"
#include "native/messages.h"

namespace zor {

constexpr int32_t kFirstBinaryHandle = 987659;
constexpr size_t kBinarySlots = 128;

/// The bits of BinarySlot::ComDirection.
enum BufferDirection : int32_t { kBufferIn = 1, kBufferOut = 2 };

/// One buffer. 0 <= Eod <= Size always holds.
struct BinarySlot {
    OwnedGlobal Memory;    // none while the slot is free
    char* Data = nullptr;  // locked for as long as the buffer lives
    int32_t Size = 0;
    int32_t Eod = 0;  // the end of data: how many bytes from the start mean something
    // What BinaryOleType said about passing it to COM.
    int32_t ComDataType = 0;
    int32_t ComDirection = 0;

    /// Takes a new zero-filled block in place of the old one, and sets Eod to 0. Unchanged on failure.
    bool Allocate(int32_t size);

    /// The bytes up to the end of data.
    std::string_view Contents() const { return {Data, static_cast<size_t>(Eod)}; }

    /// True when `count` bytes from `offset` on lie inside the buffer.
    bool Holds(int64_t offset, int64_t count) const { return offset >= 0 && count >= 0 && offset + count <= Size; }

    void RaiseEod(int32_t end) { Eod = std::max(Eod, end); }

    /// Makes `bytes` the contents. False, with nothing changed, when they do not fit.
    bool Assign(std::string_view bytes);

    /// Stores `bytes` and raises the end of data to cover them. False, with nothing changed, when they do not fit.
    bool Write(int32_t offset, std::string_view bytes);
};

/// True for the value that BinaryAlloc returned, as opposed to a mere number.
inline bool IsBinaryHandle(const ValueFields& value) {
    return value.Has(kInteger) && value.Has(kBinaryHandle);
}

/// Null when the handle names no buffer. The slot stays where it is, but script code may free it.
BinarySlot* FindBinarySlot(InterpreterContext& context, int32_t handle);

/// The same, storing the error.
BinarySlot* GetBinarySlot(InterpreterContext& context, int32_t handle);

/// The handle of a new zero-filled buffer; 0 with the error stored. A script gets it with the flags
/// `kInteger | kBinaryHandle`.
int32_t DoBinaryAlloc(InterpreterContext& context, int32_t size);
void DoBinaryFree(InterpreterContext& context, int32_t handle);

/// The address of the data as a script holds it. Only in a 64-bit process can that fail, with the error stored.
int32_t BufferAddress(InterpreterContext& context, const BinarySlot& buffer);

/// Stores one byte, given as -256 to 255, and answers the byte that was there.
int32_t PokeByte(InterpreterContext& context, BinarySlot& buffer, int32_t offset, int32_t value);

/// Checks that a range lies within the data, and stores the error that says why it does not.
bool RequireDataRange(InterpreterContext& context, const BinarySlot& buffer, int32_t offset, int32_t count);

/// Zero-filled room for work whose size a script decides; empty, with `error` stored, when it cannot be had.
template <typename T>
std::unique_ptr<T[]> WorkBlock(InterpreterContext& context, size_t count, MessageId error) {
    try {
        return std::make_unique<T[]>(count);
    } catch (const std::bad_alloc&) {
        context.Fail(error);
        return nullptr;
    }
}

/// Lets a built-in's handler take a `BinarySlot&` where the script passes a handle.
template <>
struct binding::Parameter<BinarySlot&> {
    static bool Prepare(Call& call, size_t index) { return GetBinarySlot(call.Context, call.Arguments[index].Integer); }
    static BinarySlot& Read(Call& call, size_t index) {
        return *FindBinarySlot(call.Context, call.Arguments[index].Integer);
    }
};

}  // namespace zor
