// The table of buffers, and the built-ins that make, describe and free one.
#include "native/binary_buffer.h"

#include <cstring>

#include "engine/errors.h"

namespace zor {
namespace {

// Each slot's place in the table fixes its handle, which is kFirstBinaryHandle plus the index, so
// slots must not be moved while scripts hold handles.
struct BinaryState : SubsystemState {
    std::array<BinarySlot, kBinarySlots> Slots;
};

// The extra flag marks the integer as a buffer's handle. BinaryBufInfo looks at this mark first,
// so a plain number is not taken for a handle there.
Value AllocateForScript(InterpreterContext& context, int32_t size) {
    Value handle(context);
    handle.SetInteger(DoBinaryAlloc(context, size), kInteger | kBinaryHandle);
    return handle;
}

int32_t DoBinaryBufInfo(InterpreterContext& context, Value& handle, int32_t request) {
    enum { kIsBuffer = -1, kSize, kAddress, kEod };
    if (!IsBinaryHandle(handle)) {
        // Asking whether a value is a buffer is a question and not a misuse, so a plain value gets
        // 0 without an error. The other requests need a handle and fail.
        if (request == kIsBuffer) return 0;
        return context.Fail(Error::BadBinaryHandle);
    }
    const BinarySlot* buffer = GetBinarySlot(context, handle.Integer);
    // GetBinarySlot has already stored the error. A marked handle whose buffer was freed therefore
    // fails even for kIsBuffer.
    if (!buffer) return 0;

    switch (request) {
        case kIsBuffer: return 1;
        case kSize: return buffer->Size;
        case kAddress: return BufferAddress(context, *buffer);
        case kEod: return buffer->Eod;
        default: return context.Fail(Error::BadRequestNumber);
    }
}

int32_t DoBinaryEodGet(BinarySlot& buffer) {
    return buffer.Eod;
}

int32_t DoBinaryEodSet(InterpreterContext& context, BinarySlot& buffer, int32_t eod) {
    if (!buffer.Holds(0, eod)) return context.Fail(Error::EodBeyondBuffer);
    // The script gets the previous end of data, so it can put it back later.
    return std::exchange(buffer.Eod, eod);
}

/// The hundreds of `type` are the direction, the rest is the data type.
bool DoBinaryOleType(InterpreterContext& context, BinarySlot& buffer, int32_t type) {
    constexpr int32_t kLastDataType = 11;
    // 108 splits into direction 1 and data type 8. Negative numbers have to be refused by the sign
    // of `type`, since -5 / 100 is 0 and would look like a missing direction.
    const int32_t direction = type / 100, dataType = type % 100;
    if (type < 0 || direction > (kBufferIn | kBufferOut)) return context.Fail(Error::BadBinaryOleType);
    // 0 is allowed and clears both fields. Any other number must name both parts: 5 lacks the
    // direction and 100 lacks the data type.
    if (type != 0) {
        if (direction == 0) return context.Fail(Error::BinaryOleDirectionMissing);
        if (dataType == 0) return context.Fail(Error::BinaryOleDataTypeMissing);
        if (dataType > kLastDataType) return context.Fail(Error::BadBinaryOleType);
    }
    buffer.ComDataType = dataType;
    buffer.ComDirection = direction;
    return true;
}

}  // namespace

// The members change only after the block has been both allocated and locked. On failure, which
// includes a size of 0 or less, the slot stays as it was and the local owner frees the block. The
// content starts out as zeros.
bool BinarySlot::Allocate(int32_t size) {
    OwnedGlobal block(size > 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size) : nullptr);
    // The lock is never given back: GlobalFree takes a locked block.
    void* const data = block ? GlobalLock(block.get()) : nullptr;
    if (!data) return false;
    Memory = std::move(block);
    Data = static_cast<char*>(data);
    Size = size;
    Eod = 0;
    return true;
}

bool BinarySlot::Assign(std::string_view bytes) {
    if (!Write(0, bytes)) return false;
    // Replaces whatever Write left there, so the end of data can also move down: 3 bytes assigned
    // to a buffer whose Eod was 10 leave it at 3.
    Eod = static_cast<int32_t>(bytes.size());
    return true;
}

bool BinarySlot::Write(int32_t offset, std::string_view bytes) {
    if (!Holds(offset, bytes.size())) return false;
    // The bytes may come from this same buffer, so the ranges may overlap and memcpy would not do.
    // An empty view may hold a null pointer, which memmove must not be given even for 0 bytes.
    if (!bytes.empty()) std::memmove(Data + offset, bytes.data(), bytes.size());
    RaiseEod(offset + static_cast<int32_t>(bytes.size()));
    return true;
}

BinarySlot* FindBinarySlot(InterpreterContext& context, int32_t handle) {
    // In unsigned arithmetic a handle below the first one wraps to a huge index, so the single
    // comparison below covers both ends of the table.
    const uint32_t index = static_cast<uint32_t>(handle) - kFirstBinaryHandle;
    if (index >= kBinarySlots) return nullptr;
    BinarySlot& slot = context.State<BinaryState>().Slots[index];
    // A slot without memory is free, and its handle finds nothing. No error is stored here;
    // GetBinarySlot is the variant that reports one.
    return slot.Memory ? &slot : nullptr;
}

BinarySlot* GetBinarySlot(InterpreterContext& context, int32_t handle) {
    if (BinarySlot* slot = FindBinarySlot(context, handle)) return slot;
    return context.Fail(Error::BadBinaryHandle);
}

int32_t DoBinaryAlloc(InterpreterContext& context, int32_t size) {
    auto& slots = context.State<BinaryState>().Slots;
    // A slot is free here when its Data is null, while FindBinarySlot goes by Memory, so the two
    // must be set and cleared together. The first free slot is taken, which means that the handle
    // of a freed buffer can be given out again.
    const auto free = std::ranges::find(slots, nullptr, &BinarySlot::Data);
    if (free == slots.end()) return context.Fail(Error::TooManyBinaryBuffers);
    if (!free->Allocate(size)) return context.Fail(Error::BinaryAllocFailed);
    return kFirstBinaryHandle + static_cast<int32_t>(free - slots.begin());
}

void DoBinaryFree(InterpreterContext& context, int32_t handle) {
    // Assigning an empty slot releases the block through its owner and makes the slot free for
    // DoBinaryAlloc. With an invalid handle GetBinarySlot has stored the error and nothing is
    // freed.
    if (BinarySlot* slot = GetBinarySlot(context, handle)) *slot = {};
}

int32_t BufferAddress(InterpreterContext& context, const BinarySlot& buffer) {
    const int32_t address = HandleToInt(buffer.Data);
    // Converting back shows whether the address survived in 32 bits. 0x100000010 would be cut to
    // 0x10, which no longer equals the pointer.
    if (IntToHandle<char*>(address) == buffer.Data) return address;
    AppendExtraErrorInfo(context, "The buffer lies above 2 GB, so an integer cannot hold its address");
    return context.Fail(Error::BinaryAllocFailed);
}

// The allocated size is checked before the end of data, so the error names the wider limit first.
// With Size 100 and Eod 40, offset 120 is beyond the buffer, offset 50 is beyond the data, and
// offset 30 with count 20 fails as only 10 bytes of data are left. A buffer without data is
// refused even for a count of 0.
bool RequireDataRange(InterpreterContext& context, const BinarySlot& buffer, int32_t offset, int32_t count) {
    if (offset < 0) return context.Fail(Error::BadBinaryOffset);
    if (count < 0) return context.Fail(Error::BadBinaryCount);
    if (offset >= buffer.Size) return context.Fail(Error::OffsetBeyondBuffer);
    if (offset >= buffer.Eod) return context.Fail(Error::OffsetBeyondEod);
    // Subtracting from the size avoids `offset + count`, which could overflow. The difference is
    // positive because `offset` is already known to be smaller.
    if (count > buffer.Size - offset) return context.Fail(Error::CountBeyondBuffer);
    return count <= buffer.Eod - offset || context.Fail(Error::CountBeyondEod);
}

BUILTIN(BinaryAlloc, Quiet(Bind<AllocateForScript>));
BUILTIN(BinaryBufInfo, Quiet(Bind<DoBinaryBufInfo>));
BUILTIN(BinaryEodGet, Quiet(Bind<DoBinaryEodGet>));
BUILTIN(BinaryEodSet, Quiet(Bind<DoBinaryEodSet>));
BUILTIN(BinaryFree, Quiet(Bind<DoBinaryFree>));
BUILTIN(BinaryOleType, Quiet(Bind<DoBinaryOleType>));

}  // namespace zor
