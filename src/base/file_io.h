// Opening, reading and writing files. After a failure GetLastError tells why.
#pragma once

#include <optional>

#include "base/owners.h"
#include "base/platform.h"
#include "base/system_limits.h"
#include "base/text.h"

namespace zor {

/// Whether a name can go to the system's file functions. They cut a longer one, or count its length wrongly, and
/// so may find another file; such a name fails as too long.
template <typename Char>
bool FitsFileFunctions(View<Char> name) {
    if (FitsLimit(name, kMaxLongText)) return true;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
}

/// CreateFile. Off the NT family a UTF-16 name is converted to the system's code page.
OwnedHandle OpenFileHandle(Text<char> name, DWORD access, DWORD share, DWORD creation, DWORD flags = 0);
OwnedHandle OpenFileHandle(Text<wchar_t> name, DWORD access, DWORD share, DWORD creation, DWORD flags = 0);

/// Opens an existing file. `name` is a text of either character type.
template <typename Name>
OwnedHandle OpenForReading(const Name& name, DWORD share = FILE_SHARE_READ) {
    return OpenFileHandle(name, GENERIC_READ, share, OPEN_EXISTING);
}

/// While it lives, the system shows no box of its own for a drive that is not ready.
class [[nodiscard]] CriticalErrorsHidden {
public:
    CriticalErrorsHidden() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    CriticalErrorsHidden(const CriticalErrorsHidden&) = delete;
    ~CriticalErrorsHidden() { SetErrorMode(previous_); }

private:
    const UINT previous_;
};

/// The new position. `method` is FILE_BEGIN, FILE_CURRENT or FILE_END.
std::optional<uint64_t> SeekFileHandle(HANDLE file, int64_t distance, DWORD method = FILE_BEGIN);

/// The number of bytes read: `size`, or fewer where the file ends first, or what a pipe or a console holds now; 0 at
/// the end of the file. Nothing when a read fails, also after some bytes have come: a disk file is read on after a
/// short read, so that a medium that fails part way is not taken for the end of the file.
std::optional<size_t> ReadFileBytes(HANDLE file, void* buffer, size_t size);

/// True only when all `size` bytes were read. A file that ends before them fails with ERROR_HANDLE_EOF.
bool ReadFileExactly(HANDLE file, void* buffer, size_t size);

/// True only when everything was written.
bool WriteFileBytes(HANDLE file, const void* bytes, size_t size);

template <typename Char>
bool WriteFileChars(HANDLE file, View<Char> text) {
    return WriteFileBytes(file, text.data(), text.size() * sizeof(Char));
}

/// Opens or creates the file, adds the bytes at its end and closes it again.
bool AppendToFile(Text<char> name, std::string_view bytes);

/// All of a file that has just been opened. Throws std::bad_alloc for one that is too large.
std::optional<std::string> ReadWholeFile(HANDLE file);

/// Whether a file that has just been opened reads to the end that its size gives; none of it is kept. For a file that
/// goes to the system next: it takes a read that fails part way for the end of the file, and a page of a mapping
/// that the medium cannot give ends the process.
bool ReadsToItsEnd(HANDLE file);

std::optional<uint64_t> GetFileSizeByHandle(HANDLE file);

/// Nothing for a file that cannot be opened for reading.
template <typename Name>
std::optional<uint64_t> GetFileSizeByName(const Name& name) {
    const OwnedHandle file = OpenForReading(name);
    return file ? GetFileSizeByHandle(file.get()) : std::nullopt;
}

/// The size of the file that the name leads to, through a link too, which another process holding the file open does
/// not keep from being told; nothing for a name that holds no file, or a folder.
std::optional<uint64_t> GetFileSizeByEntry(Text<char> name);
std::optional<uint64_t> GetFileSizeByEntry(Text<wchar_t> name);

/// Whether a file of that size is under the name. A copy or a write that the system took for done can still be
/// missing there, or short, where its volume went away meanwhile; so this is asked before anything is given up for
/// it. After a false answer GetLastError tells why.
template <typename Char>
bool HoldsFileOfSize(Text<Char> name, std::optional<uint64_t> size) {
    const auto found = GetFileSizeByEntry(name);
    if (found && found != size) SetLastError(ERROR_FILE_INVALID);
    return found && found == size;
}

/// The file's size, but at least 4 KB and at most 32 KB.
size_t DefaultReadBufferSize(HANDLE file);

std::optional<DWORD> GetAttributes(Text<char> name);
std::optional<DWORD> GetAttributes(Text<wchar_t> name);

/// Whether the name is that of a file and not of a folder. False also when it cannot be told.
template <typename Char>
bool IsPlainFile(Text<Char> name) {
    const auto attributes = GetAttributes(name);
    return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// Gives a file another name in its folder or volume. Off the NT family the UTF-16 functions do nothing, so a UTF-16
/// name goes to the ANSI one, as in OpenFileHandle.
template <typename Char>
bool RenameOnVolume(Text<Char> from, Text<Char> to) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) return RenameOnVolume<char>(ToAnsi(from), ToAnsi(to));
    }
    return ForChar<Char>(MoveFileA, MoveFileW)(from.c_str(), to.c_str());
}

/// Sets a file's attributes; a UTF-16 name goes to the ANSI function off the NT family, as in RenameOnVolume.
template <typename Char>
bool SetAttributes(Text<Char> path, DWORD attributes) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) return SetAttributes<char>(ToAnsi(path), attributes);
    }
    return ForChar<Char>(SetFileAttributesA, SetFileAttributesW)(path.c_str(), attributes);
}

/// Deletes a file, a read-only one too, where it can.
template <typename Char>
void DiscardFile(Text<Char> path) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) return DiscardFile<char>(ToAnsi(path));
    }
    SetAttributes<Char>(path, FILE_ATTRIBUTE_NORMAL);
    ForChar<Char>(DeleteFileA, DeleteFileW)(path.c_str());
}

/// The room left to this process in the folder's volume. The first Windows 95 cannot tell it.
template <typename Char>
std::optional<uint64_t> FreeBytesOf(Text<Char> folder) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) return FreeBytesOf<char>(ToAnsi(folder));
    }
    using Query = BOOL WINAPI(const Char*, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
    static auto* const query =
        SystemFunction<Query>("KERNEL32.DLL", ForChar<Char>("GetDiskFreeSpaceExA", "GetDiskFreeSpaceExW"));
    ULARGE_INTEGER free{}, total{}, totalFree{};
    if (!query || !query(folder.c_str(), &free, &total, &totalFree)) return std::nullopt;
    return free.QuadPart;
}

enum class TextEncoding { Ansi, Utf16, Utf16BigEndian };

constexpr wchar_t kByteOrderMark = 0xFEFF;

constexpr wchar_t SwapBytes(wchar_t unit) {
    return static_cast<wchar_t>(unit << 8 | unit >> 8);
}

/// What a file's first two bytes, read as a little-endian unit, say about its text.
constexpr TextEncoding EncodingOf(wchar_t firstUnit) {
    if (firstUnit == kByteOrderMark) return TextEncoding::Utf16;
    return firstUnit == SwapBytes(kByteOrderMark) ? TextEncoding::Utf16BigEndian : TextEncoding::Ansi;
}

/// The encoding of a file that has just been opened, which is left at the start of its text.
TextEncoding ReadByteOrderMark(HANDLE file);

}  // namespace zor
