// Clipboard data of any format, into and out of a buffer. Script code can run during the wait for the clipboard,
// so a buffer is looked up again afterwards.
#include "native/binary_buffer.h"
#include "system/exchange/clipboard.h"

namespace zor {
namespace {

size_t TerminatorSize(UINT format) {
    return format == CF_UNICODETEXT ? sizeof(wchar_t) : format == CF_TEXT || format == CF_OEMTEXT ? sizeof(char) : 0;
}

size_t DataLength(const LockedGlobal<char>& data, UINT format) {
    switch (TerminatorSize(format)) {
        case sizeof(char): return UpToTerminator(data.get(), data.size()).size();
        case sizeof(wchar_t):
            return UpToTerminator(reinterpret_cast<const wchar_t*>(data.get()), data.size() / sizeof(wchar_t)).size() *
                   sizeof(wchar_t);
        default: return data.size();
    }
}

/// Handle 0 only asks for the length.
size_t DoBinaryClipGet(InterpreterContext& context, int32_t handle, UINT format) {
    const auto findBuffer = [&] { return handle ? GetBinarySlot(context, handle) : nullptr; };
    findBuffer();
    if (context.Failed()) return 0;
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::BinaryClipOpen);
    BinarySlot* const buffer = findBuffer();
    if (context.Failed()) return 0;

    if (!IsClipboardFormatAvailable(format)) {
        if (CountClipboardFormats() > 0) return context.Fail(Error::BinaryClipFormat);
        if (buffer) buffer->Eod = 0;
        return 0;
    }
    const HANDLE block = GetClipboardData(format);
    if (!block) return context.Fail(Error::BinaryClipRetrieve);
    const LockedGlobal<char> data(block);
    if (!data) return context.Fail(Error::BinaryClipAccess);

    const size_t length = DataLength(data, format);
    if (buffer && !buffer->Assign({data.get(), length})) return context.Fail(Error::BinaryClipNoRoom);
    return length;
}

OwnedGlobal CopyToGlobal(std::string_view bytes, size_t zerosBehind) {
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + zerosBehind));
    const LockedGlobal<char> data(block.get());
    if (!data) return {};
    bytes.copy(data.get(), npos);
    return block;
}

bool DoBinaryClipPut(InterpreterContext& context, int32_t handle, UINT format) {
    if (!GetBinarySlot(context, handle)) return false;
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::BinaryClipOpen);
    const BinarySlot* const buffer = GetBinarySlot(context, handle);
    if (!buffer) return false;
    if (buffer->Eod == 0) {
        EmptyClipboard();
        return true;
    }

    OwnedGlobal block = CopyToGlobal(buffer->Contents(), TerminatorSize(format));
    if (!block) return context.Fail(Error::BinaryClipMemory);
    EmptyClipboard();
    if (!SetClipboardData(format, block.get())) return context.Fail(Error::BinaryClipStore);
    block.release();
    return true;
}

}  // namespace

BUILTIN(BinaryClipGet, Bind<DoBinaryClipGet>);
BUILTIN(BinaryClipPut, Bind<DoBinaryClipPut>);

}  // namespace zor
