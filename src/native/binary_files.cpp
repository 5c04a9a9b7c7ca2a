// Moving whole files, or ranges of them, into and out of a buffer.
#include <charconv>

#include "base/file_io.h"
#include "base/file_replacement.h"
#include "native/binary_buffer.h"

namespace zor {
namespace {

/// As a count: up to the end of the file when reading; make the offset the end of the file when writing.
constexpr int32_t kToEndOfFile = -1;

template <typename Char>
OwnedHandle OpenBinaryFile(InterpreterContext& context, Text<Char> name, DWORD access, DWORD creation) {
    const CriticalErrorsHidden hidden;
    const DWORD share = access == GENERIC_READ ? context.Settings.ReadShareMode : context.Settings.WriteShareMode;
    OwnedHandle file = OpenFileHandle(name, access, share, creation);
    if (!file) context.Fail(Error::FileOpenFailed);
    return file;
}

/// File offsets come as texts, since integers end at 2 GB.
std::optional<int64_t> ParseFileOffset(std::string_view text) {
    text = Trim(text);
    if (!IsIntegerText(text)) return std::nullopt;
    if (text.starts_with('+')) text.remove_prefix(1);
    int64_t offset = 0;
    if (std::from_chars(text.begin(), text.end(), offset).ec != std::errc() || offset < 0) return std::nullopt;
    return offset;
}

bool Seek(InterpreterContext& context, HANDLE file, int64_t offset) {
    return SeekFileHandle(file, offset) || context.Fail(Error::BinarySeekFailed);
}

/// All `count` bytes, which the file's size promised: a file that ends before them, or fails, gives nothing.
int32_t Read(InterpreterContext& context, HANDLE file, char* into, int64_t count) {
    if (ReadFileExactly(file, into, static_cast<size_t>(count))) return static_cast<int32_t>(count);
    return context.Fail(Error::BinaryReadFailed);
}

int32_t Write(InterpreterContext& context, HANDLE file, std::string_view bytes) {
    if (!WriteFileChars(file, bytes)) return context.Fail(Error::BinaryWriteFailed);
    return static_cast<int32_t>(bytes.size());
}

/// Really written, because Windows 95 leaves whatever was on the disk in a gap.
bool WriteZeros(InterpreterContext& context, HANDLE file, int64_t count) {
    constexpr int64_t kPiece = 32768;
    const auto zeros = WorkBlock<char>(context, kPiece, Error::BinaryWorkMemory);
    for (; count > 0 && !context.Failed(); count -= kPiece) {
        Write(context, file, {zeros.get(), static_cast<size_t>(std::min(count, kPiece))});
    }
    return !context.Failed();
}

template <typename Char>
int32_t DoBinaryRead(InterpreterContext& context, BinarySlot& buffer, Text<Char> name) {
    const OwnedHandle file = OpenBinaryFile(context, name, GENERIC_READ, OPEN_EXISTING);
    if (!file) return 0;
    const auto size = GetFileSizeByHandle(file.get());
    if (!size) return context.Fail(Error::BinaryReadFailed);
    if (std::cmp_greater(*size, buffer.Size)) return context.Fail(Error::FileLargerThanBuffer);

    const int32_t read = Read(context, file.get(), buffer.Data, *size);
    if (!context.Failed()) buffer.Eod = read;
    return read;
}

template <typename Char>
int32_t DoBinaryWrite(InterpreterContext& context, BinarySlot& buffer, Text<Char> name) {
    FileReplacement<Char> replacement(name, ReplacedTraits::Kept, buffer.Contents().size(),
                                      context.Settings.WriteShareMode);
    if (!replacement.Fits()) return context.Fail(Error::BinaryWriteFailed);
    OwnedHandle file = replacement.Open();
    if (!file) return context.Fail(Error::FileOpenFailed);
    const int32_t written = Write(context, file.get(), buffer.Contents());
    if (!context.Failed() && !replacement.Commit(std::move(file))) return context.Fail(Error::BinaryWriteFailed);
    return written;
}

template <typename Char>
int32_t DoBinaryReadEx(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<Char> name,
                       Text<char> fileOffsetText, int32_t wanted) {
    const auto fileOffset = ParseFileOffset(fileOffsetText);
    if (offset < 0 || !fileOffset) return context.Fail(Error::BadBinaryOffset);
    if (offset >= buffer.Size) return context.Fail(Error::OffsetBeyondBuffer);
    if (wanted < kToEndOfFile) return context.Fail(Error::BadBinaryCount);

    const OwnedHandle file = OpenBinaryFile(context, name, GENERIC_READ, OPEN_EXISTING);
    if (!file) return 0;
    const auto size = GetFileSizeByHandle(file.get());
    if (!size) return context.Fail(Error::BinaryReadFailed);

    const int64_t left = static_cast<int64_t>(*size) - *fileOffset;
    if (left < 0) return context.Fail(Error::OffsetBeyondFile);
    const int64_t count = wanted == kToEndOfFile ? left : std::min<int64_t>(wanted, left);
    if (count > INT32_MAX) return context.Fail(Error::BinaryReadTooLarge);
    if (!buffer.Holds(offset, count)) return context.Fail(Error::CountBeyondBuffer);
    if (count == 0 || !Seek(context, file.get(), *fileOffset)) return 0;

    const int32_t read = Read(context, file.get(), buffer.Data + offset, count);
    if (!context.Failed()) buffer.RaiseEod(offset + read);
    return read;
}

template <typename Char>
int32_t DoBinaryWriteEx(InterpreterContext& context, int32_t handle, int32_t offset, Text<Char> name,
                        Text<char> fileOffsetText, int32_t count) {
    const bool resizing = count == kToEndOfFile;  // which needs no buffer
    const BinarySlot* buffer = resizing ? nullptr : GetBinarySlot(context, handle);
    if (context.Failed()) return 0;
    const auto fileOffset = ParseFileOffset(fileOffsetText);
    if (!fileOffset) return context.Fail(Error::BadBinaryOffset);
    if (buffer && !RequireDataRange(context, *buffer, offset, count)) return 0;

    const OwnedHandle file = OpenBinaryFile(context, name, GENERIC_WRITE, OPEN_ALWAYS);
    if (!file) return 0;
    const auto size = GetFileSizeByHandle(file.get());
    if (!size) return context.Fail(Error::BinaryWriteFailed);

    const int64_t gap = *fileOffset - static_cast<int64_t>(*size);
    if (!Seek(context, file.get(), gap > 0 ? *size : *fileOffset)) return 0;
    if (gap > 0 && !WriteZeros(context, file.get(), gap)) return 0;
    if (resizing && gap < 0 && !SetEndOfFile(file.get())) return context.Fail(Error::BinaryWriteFailed);
    return count > 0 ? Write(context, file.get(), buffer->Contents().substr(offset, count)) : 0;
}

}  // namespace

BUILTIN(BinaryRead, Quiet(ByUnicodeOnNT<TWINS(DoBinaryRead)>));
BUILTIN(BinaryReadEx, Quiet(ByUnicodeOnNT<TWINS(DoBinaryReadEx)>));
BUILTIN(BinaryWrite, Quiet(ByUnicodeOnNT<TWINS(DoBinaryWrite)>));
BUILTIN(BinaryWriteEx, Quiet(ByUnicodeOnNT<TWINS(DoBinaryWriteEx)>));

}  // namespace zor
