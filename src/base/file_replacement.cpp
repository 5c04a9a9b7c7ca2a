#include "base/file_replacement.h"

#include <atomic>
#include <vector>

#include <winternl.h>

#include "base/paths.h"
#include "base/platform.h"

namespace zor {
namespace {

/// A file with any of these is written in place, as before: whether a read-only, hidden or system file may be
/// written over is for the system to say, as it always did, and a new file would put a plain file where a link was.
constexpr DWORD kWrittenInPlace = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

/// What the new file is given of the old one's attributes; writing over a file marks it for archiving.
constexpr DWORD kCarriedOver =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

/// The room that a file of this size takes, in clusters of the usual size.
constexpr uint64_t RoomFor(uint64_t size) {
    constexpr uint64_t kCluster = 4096;
    return (size + kCluster - 1) / kCluster * kCluster;
}

/// Only where the new content needs the old file's room is it better written over the old file: it fits nowhere
/// else. Content of a size not known beforehand may not fit there either, and goes beside the old file.
template <typename Char>
bool NeedsOldRoom(Text<Char> folder, std::optional<uint64_t> size, uint64_t oldSize) {
    if (!size) return false;
    const uint64_t needed = RoomFor(*size);
    const auto free = FreeBytesOf(folder);
    return free && needed > *free && needed <= *free + RoomFor(oldSize);
}

/// What the folder holds of the file: its name as spelt there, and its size.
template <typename Char>
struct FolderEntry {
    String<Char> Name;
    uint64_t Size;
};

template <typename Char>
std::optional<FolderEntry<Char>> FindEntry(Text<Char> path) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) {
            const auto entry = FindEntry<char>(ToAnsi(path));
            if (!entry) return std::nullopt;
            return FolderEntry<Char>{ToWide(entry->Name), entry->Size};
        }
    }
    TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW> found;
    const OwnedFind search(ForChar<Char>(FindFirstFileA, FindFirstFileW)(path.c_str(), &found));
    if (!search) return std::nullopt;
    return FolderEntry<Char>{String<Char>(found.cFileName), uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow};
}

/// The room left to this process on the volume that holds the open file, which may not be its folder's: a symbolic
/// link names a file where it points to. Nothing where the system cannot tell it of a handle.
std::optional<uint64_t> FreeBytesAt(HANDLE file) {
    using Query = LONG NTAPI(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FS_INFORMATION_CLASS);
    static auto* const query = SystemFunction<Query>("NTDLL.DLL", "NtQueryVolumeInformationFile");
    IO_STATUS_BLOCK status{};
    FILE_FS_FULL_SIZE_INFORMATION room{};
    if (!query || query(file, &status, &room, sizeof room, FileFsFullSizeInformation) < 0) return std::nullopt;
    return uint64_t(room.CallerAvailableAllocationUnits.QuadPart) * room.SectorsPerAllocationUnit * room.BytesPerSector;
}

/// Whether content of this size can be written over the existing file: writing over it frees the old file's room
/// first, and where the content needs more than that and the free room, the file would be left cut. The file is
/// measured where the writer will reach it, through any link, on its own volume. Where the room or the size cannot
/// be told, the system is left to say.
template <typename Char>
bool FitsInPlace(Text<Char> target, std::optional<uint64_t> size) {
    if (!size) return true;
    std::optional<uint64_t> free, oldSize;
    if (const OwnedHandle file =
            OpenFileHandle(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING)) {
        free = FreeBytesAt(file.get());
        DWORD high = 0;
        const DWORD low = GetFileSize(file.get(), &high);
        if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) oldSize = uint64_t{high} << 32 | low;
    }
    if (!free || !oldSize) {
        const String<Char> full = ExpandFullPath<Char>(target);
        const String<Char> folder(SplitPath<Char>(full).Folder);
        if (!free && !folder.empty()) free = FreeBytesOf<Char>(folder);
        if (const auto entry = oldSize ? std::nullopt : FindEntry<Char>(full)) oldSize = entry->Size;
    }
    return !free || RoomFor(*size) <= *free + RoomFor(oldSize.value_or(0));
}

using NameQuery = BOOL WINAPI(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD);

/// The path of an open file or folder from its volume's root, with every link on the way resolved; empty where the
/// system cannot tell it.
std::wstring PathOnVolume(NameQuery* query, HANDLE handle) {
    const auto ask = [&](std::vector<char>& buffer) {
        return query(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()));
    };
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
    if (!ask(buffer)) {
        if (GetLastError() != ERROR_MORE_DATA) return {};
        buffer.resize(sizeof(FILE_NAME_INFO) + kMaxLongText * sizeof(wchar_t));
        if (!ask(buffer)) return {};
    }
    const auto* const info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

/// Whether the name is a link to a file elsewhere. Windows marks such a link as a reparse point; a symbolic link
/// of the disk beneath Wine is not marked, and shows only in that the file opened is not on the folder's volume, or
/// its path there is not the folder's followed by its name. Written beside, the link would become a file of its own
/// and the file it names would keep its old content. Where the paths cannot be had, the file is taken to be no link,
/// as the attributes said.
template <typename Char>
bool IsLinkElsewhere(HANDLE file, DWORD fileVolume, const String<Char>& folder, const String<Char>& name) {
    static auto* const query = SystemFunction<NameQuery>("KERNEL32.DLL", "GetFileInformationByHandleEx");
    if (!query) return false;
    const OwnedHandle folderHandle =
        OpenFileHandle(Text<Char>(folder), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION folderInfo{};
    if (!folderHandle || !GetFileInformationByHandle(folderHandle.get(), &folderInfo)) return false;
    if (folderInfo.dwVolumeSerialNumber != fileVolume) return true;
    const std::wstring reached = PathOnVolume(query, file);
    std::wstring expected = PathOnVolume(query, folderHandle.get());
    if (reached.empty() || expected.empty()) return false;
    if (!expected.ends_with(L'\\')) expected += L'\\';
    expected += Convert<wchar_t, Char>(name);
    return !EqualNoCase<wchar_t>(reached, expected);
}

/// Creates a file of a new name in the folder, which ends in a backslash. Empty when none can be made.
template <typename Char>
String<Char> CreateFreshFile(View<Char> folder) {
    constexpr int kAttempts = 16;
    static std::atomic<uint32_t> counter = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const uint32_t number = GetTickCount() ^ GetCurrentProcessId() << 16 ^ ++counter * 0x9E3779B9u;
        String<Char> name(folder);
        name += LITERAL(Char, "~zor");
        for (int shift = 28; shift >= 0; shift -= 4)
            name += static_cast<Char>("0123456789abcdef"[number >> shift & 15]);
        name += LITERAL(Char, ".tmp");
        if (OpenFileHandle(Text<Char>(name), GENERIC_WRITE, 0, CREATE_NEW)) return name;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

/// For systems that cannot replace a file in one step: the old file moves to a name of its own until the new one
/// has its name.
template <typename Char>
bool SwapThroughAside(Text<Char> fresh, Text<Char> replaced) {
    const String<Char> aside = CreateFreshFile<Char>(SplitPath<Char>(replaced).Folder);
    if (aside.empty()) return false;
    DiscardFile<Char>(aside);
    if (!RenameOnVolume<Char>(replaced, aside)) return false;
    if (!RenameOnVolume<Char>(fresh, replaced)) {
        const DWORD error = GetLastError();
        RenameOnVolume<Char>(aside, replaced);
        SetLastError(error);
        return false;
    }
    DiscardFile<Char>(aside);
    return true;
}

/// The system's replacement keeps the old file's security and identity; a plain move serves where it cannot.
template <typename Char>
bool Swap(Text<Char> fresh, Text<Char> replaced) {
    if (!Platform.IsWinNT) return SwapThroughAside(fresh, replaced);
    using Replace = BOOL WINAPI(const Char*, const Char*, const Char*, DWORD, void*, void*);
    static auto* const replace = SystemFunction<Replace>("KERNEL32.DLL", ForChar<Char>("ReplaceFileA", "ReplaceFileW"));
    if (replace && replace(replaced.c_str(), fresh.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    return ForChar<Char>(MoveFileExA, MoveFileExW)(fresh.c_str(), replaced.c_str(), MOVEFILE_REPLACE_EXISTING);
}

/// Whether the last component of a path names a device, such as NUL, CON or COM1, with or without an extension. A
/// name in the system's own namespace is a device unless it is that of a drive's or a share's file, as a long name
/// is.
template <typename Char>
bool IsDeviceName(View<Char> path) {
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    if (path.starts_with(LITERAL(Char, "\\\\.\\"))) return true;
    if (const View<Char> longName = LITERAL(Char, "\\\\?\\"); path.starts_with(longName)) {
        const View<Char> rest = path.substr(longName.size());
        const bool onDrive = HasDrive(rest) && rest.size() > 2 && IsSeparator(rest[2]);
        if (!onDrive && !StartsWithNoCase(rest, LITERAL(Char, "UNC\\"))) return true;
    }
    View<Char> name = path.substr(LastSlash(path) + 1);
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    name = name.substr(0, std::min(name.find('.'), name.find(':')));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const String<char> upper = [&] {
        String<char> text;
        for (const Char c : name) text += c < 0x80 ? ToUpper(static_cast<char>(c)) : '?';
        return text;
    }();
    if (std::ranges::find(kDevices, std::string_view(upper)) != std::end(kDevices)) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && IsDigit(upper[3]);
}

}  // namespace

template <typename Char>
FileReplacement<Char>::FileReplacement(Text<Char> target, ReplacedTraits traits, std::optional<uint64_t> size)
    : target_(target), traits_(traits) {
    const CriticalErrorsHidden noSystemBox;
    const DWORD error = GetLastError();
    const ScopeExit keepError([error] { SetLastError(error); });
    if (target.empty() || IsDeviceName<Char>(target)) return;
    const auto attributes = GetAttributes(target);
    if (!attributes || (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) return;
    // Whatever the reason that an existing file is written in place, it is not cut for content that cannot fit.
    const ScopeExit checkRoom([&] {
        if (InPlace()) fits_ = FitsInPlace<Char>(target, size);
    });
    if (*attributes & kWrittenInPlace) return;

    // Opened without sharing, which fails while another process holds the file: that one sees it written over, as
    // before.
    OwnedHandle probe = OpenFileHandle(target, GENERIC_WRITE, 0, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION file{};
    if (!probe || GetFileType(probe.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(probe.get(), &file) ||
        file.nNumberOfLinks != 1 || (file.dwFileAttributes & kWrittenInPlace)) {
        return;
    }

    const String<Char> full = ExpandFullPath<Char>(target);
    const View<Char> folder = SplitPath<Char>(full).Folder;
    const auto entry = FindEntry<Char>(full);
    if (folder.empty() || !entry) return;
    const String<Char>& name = entry->Name;
    const String<Char> folderText(folder);
    if (IsLinkElsewhere<Char>(probe.get(), file.dwVolumeSerialNumber, folderText, name)) return;
    probe.reset();
    if (NeedsOldRoom<Char>(folderText, size, uint64_t{file.nFileSizeHigh} << 32 | file.nFileSizeLow)) return;

    // Until the new file takes its place, others may read the file but not change it. The writer may read it too.
    guard_ = OpenFileHandle(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!guard_) return;
    fresh_ = CreateFreshFile(folder);
    if (fresh_.empty()) {
        guard_.reset();
        return;
    }
    replaced_ = folderText + name;
    attributes_ = file.dwFileAttributes;
    created_ = file.ftCreationTime;
}

template <typename Char>
bool FileReplacement<Char>::Fits(uint64_t size) {
    if (InPlace() && IsPlainFile<Char>(target_)) fits_ = FitsInPlace<Char>(target_, size);
    return Fits();
}

template <typename Char>
FileReplacement<Char>::~FileReplacement() {
    if (!InPlace() && !committed_) {
        const DWORD error = GetLastError();
        DiscardFile<Char>(fresh_);
        SetLastError(error);
    }
}

template <typename Char>
bool FileReplacement<Char>::Commit(OwnedHandle written) {
    if (InPlace()) return true;
    // What another writer made, the system's copy for one, is flushed as well.
    if (!written) written = OpenFileHandle(Text<Char>(fresh_), GENERIC_WRITE, 0, OPEN_EXISTING);
    if (written) {
        if (traits_ == ReplacedTraits::Kept) SetFileTime(written.get(), &created_, nullptr, nullptr);
        if (!FlushFileBuffers(written.get())) return false;
        written.reset();
    }
    if (traits_ == ReplacedTraits::Kept) {
        const DWORD attributes = (attributes_ & kCarriedOver) | FILE_ATTRIBUTE_ARCHIVE;
        SetAttributes<Char>(fresh_, attributes);
    }
    guard_.reset();
    committed_ = Swap<Char>(fresh_, replaced_);
    return committed_;
}

template class FileReplacement<char>;
template class FileReplacement<wchar_t>;

}  // namespace zor
