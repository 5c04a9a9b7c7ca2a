#include "base/file_io.h"

#include <vector>

#include "base/platform.h"

namespace zor {
namespace {

/// Network drives refuse single transfers of much more than this.
constexpr size_t kLargestTransfer = 16 << 20;

/// Joins the halves from a system function whose low half can be all ones without having failed.
std::optional<uint64_t> JoinHalves(DWORD high, DWORD low) {
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
    return uint64_t{high} << 32 | low;
}

std::optional<DWORD> IfValid(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

/// Asked of a handle that reads nothing, which follows a link to its file, as a writer does, and which the sharing of
/// another handle, the caller's own too, does not keep out; else of the folder's entry.
template <typename Char>
std::optional<uint64_t> SizeInFolder(Text<Char> name) {
    using Query = BOOL WINAPI(const Char*, GET_FILEEX_INFO_LEVELS, void*);
    static auto* const query =
        SystemFunction<Query>("KERNEL32.DLL", ForChar<Char>("GetFileAttributesExA", "GetFileAttributesExW"));
    if (!FitsFileFunctions<Char>(name)) return std::nullopt;
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | (Platform.IsWinNT ? FILE_SHARE_DELETE : 0);
    if (const OwnedHandle file = OpenFileHandle(name, 0, shareAll, OPEN_EXISTING)) {
        if (GetFileType(file.get()) == FILE_TYPE_DISK) {
            if (const auto size = GetFileSizeByHandle(file.get())) return size;
        }
    }
    // The first Windows 95 tells a size only to whoever opens the file.
    if (!query) return GetFileSizeByName(name);
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (!query(name.c_str(), GetFileExInfoStandard, &entry)) return std::nullopt;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return uint64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

}  // namespace

OwnedHandle OpenFileHandle(Text<char> name, DWORD access, DWORD share, DWORD creation, DWORD flags) {
    if (!FitsFileFunctions<char>(name)) return OwnedHandle();
    return OwnedHandle(CreateFileA(name.c_str(), access, share, nullptr, creation, flags, nullptr));
}

OwnedHandle OpenFileHandle(Text<wchar_t> name, DWORD access, DWORD share, DWORD creation, DWORD flags) {
    if (!FitsFileFunctions<wchar_t>(name)) return OwnedHandle();
    if (!Platform.IsWinNT) return OpenFileHandle(ToAnsi(name), access, share, creation, flags);
    return OwnedHandle(CreateFileW(name.c_str(), access, share, nullptr, creation, flags, nullptr));
}

std::optional<uint64_t> SeekFileHandle(HANDLE file, int64_t distance, DWORD method) {
    auto high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(distance), &high, method);
    return JoinHalves(high, low);
}

std::optional<size_t> ReadFileBytes(HANDLE file, void* buffer, size_t size) {
    size_t total = 0;
    while (total < size) {
        const auto wanted = static_cast<DWORD>(std::min(size - total, kLargestTransfer));
        DWORD read = 0;
        if (!ReadFile(file, static_cast<char*>(buffer) + total, wanted, &read, nullptr)) return std::nullopt;
        total += read;
        if (read == 0) break;
        // A disk file whose medium fails part way answers a short read first and fails only at the next one; a pipe
        // or a console gives what it holds now, and would wait for more.
        if (read < wanted && GetFileType(file) != FILE_TYPE_DISK) break;
    }
    return total;
}

bool ReadFileExactly(HANDLE file, void* buffer, size_t size) {
    const auto read = ReadFileBytes(file, buffer, size);
    if (read && *read != size) SetLastError(ERROR_HANDLE_EOF);
    return read == size;
}

bool WriteFileBytes(HANDLE file, const void* bytes, size_t size) {
    size_t total = 0;
    do {
        const auto wanted = static_cast<DWORD>(std::min(size - total, kLargestTransfer));
        DWORD written = 0;
        if (!WriteFile(file, static_cast<const char*>(bytes) + total, wanted, &written, nullptr)) return false;
        if (written == 0 && wanted > 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        total += written;
    } while (total < size);
    return true;
}

bool AppendToFile(Text<char> name, std::string_view bytes) {
    const OwnedHandle file = OpenFileHandle(name, GENERIC_WRITE, 0, OPEN_ALWAYS);
    return file && SeekFileHandle(file.get(), 0, FILE_END) && WriteFileChars(file.get(), bytes);
}

std::optional<std::string> ReadWholeFile(HANDLE file) {
    const auto size = GetFileSizeByHandle(file);
    if (!size) return std::nullopt;
    if (*size > INT32_MAX / 2) throw std::bad_alloc();
    std::string bytes(static_cast<size_t>(*size), '\0');
    if (!ReadFileExactly(file, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

bool ReadsToItsEnd(HANDLE file) {
    const auto size = GetFileSizeByHandle(file);
    if (!size) return false;
    std::vector<char> block(64 << 10);
    uint64_t total = 0;
    while (const auto read = ReadFileBytes(file, block.data(), block.size())) {
        if (*read == 0) return total >= *size;
        total += *read;
    }
    return false;
}

std::optional<uint64_t> GetFileSizeByHandle(HANDLE file) {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file, &high);
    return JoinHalves(high, low);
}

size_t DefaultReadBufferSize(HANDLE file) {
    constexpr uint64_t kSmallest = 4096, kLargest = 32768;
    return static_cast<size_t>(std::clamp(GetFileSizeByHandle(file).value_or(kLargest), kSmallest, kLargest));
}

std::optional<uint64_t> GetFileSizeByEntry(Text<char> name) {
    return SizeInFolder(name);
}

std::optional<uint64_t> GetFileSizeByEntry(Text<wchar_t> name) {
    if (!Platform.IsWinNT) return SizeInFolder<char>(ToAnsi(name));
    return SizeInFolder(name);
}

std::optional<DWORD> GetAttributes(Text<char> name) {
    if (!FitsFileFunctions<char>(name)) return std::nullopt;
    return IfValid(GetFileAttributesA(name.c_str()));
}

std::optional<DWORD> GetAttributes(Text<wchar_t> name) {
    if (!FitsFileFunctions<wchar_t>(name)) return std::nullopt;
    if (!Platform.IsWinNT) return GetAttributes(ToAnsi(name));
    return IfValid(GetFileAttributesW(name.c_str()));
}

TextEncoding ReadByteOrderMark(HANDLE file) {
    wchar_t first = 0;
    ReadFileBytes(file, &first, sizeof first);
    if (EncodingOf(first) == TextEncoding::Ansi) SeekFileHandle(file, 0);
    return EncodingOf(first);
}

}  // namespace zor
