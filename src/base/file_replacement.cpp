#include "base/file_replacement.h"

#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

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
bool NeedsOldRoom(std::optional<uint64_t> size, std::optional<uint64_t> free, uint64_t oldSize) {
    if (!size) return false;
    const uint64_t needed = RoomFor(*size);
    return free && needed > *free && needed <= *free + RoomFor(oldSize);
}

/// The spelling that the folder has for the file's name.
template <typename Char>
std::optional<String<Char>> StoredName(Text<Char> path) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) {
            const auto name = StoredName<char>(ToAnsi(path));
            return name ? std::optional(ToWide(*name)) : std::nullopt;
        }
    }
    TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW> found;
    const OwnedFind search(ForChar<Char>(FindFirstFileA, FindFirstFileW)(path.c_str(), &found));
    if (!search) return std::nullopt;
    return String<Char>(found.cFileName);
}

/// The system's path of an open file or folder, with its drive or share and every link on the way resolved, and
/// the name of each component spelt as the folder has it; empty where the system cannot tell it.
template <typename Char>
String<Char> FinalPath(HANDLE handle) {
    using Query = DWORD WINAPI(HANDLE, Char*, DWORD, DWORD);
    static auto* const query =
        SystemFunction<Query>("KERNEL32.DLL", ForChar<Char>("GetFinalPathNameByHandleA", "GetFinalPathNameByHandleW"));
    if (!query) return {};
    String<Char> path(MAX_PATH, Char{});
    DWORD length = query(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length);
        length = query(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    return path;
}

/// A path without the prefix of the system's own namespace, so that it compares with one that lacks it.
template <typename Char>
String<Char> WithoutLongPrefix(String<Char> path) {
    if (StartsWithNoCase<Char>(path, LITERAL(Char, "\\\\?\\UNC\\"))) return path.erase(2, 6);
    if (path.starts_with(LITERAL(Char, "\\\\?\\"))) return path.erase(0, 4);
    return path;
}

/// The name of the file in its folder, as the folder spells it, where the name leads to the file itself and not
/// through a link to one elsewhere. Windows marks such a link as a reparse point; a symbolic link of the disk beneath
/// Wine is not marked, and shows only in that the file's path, with links resolved, is not the folder's followed by
/// its name. Written beside, the link would become a file of its own and the file it names would keep its old
/// content. The file's path alone settles the usual case, where it is the full path given; a folder on the way that
/// is a link, or a short name, needs the folder's own path too. Where the system cannot tell paths, the folder's
/// entry gives the spelling, and the file is taken to be no link, as the attributes said.
template <typename Char>
std::optional<String<Char>> NameInFolder(HANDLE file, const String<Char>& full, View<Char> folder) {
    if constexpr (kIsWide<Char>) {
        if (!Platform.IsWinNT) {
            const auto name = NameInFolder<char>(file, ToAnsi(full), ToAnsi(folder));
            return name ? std::optional(ToWide(*name)) : std::nullopt;
        }
    }
    const String<Char> reached = WithoutLongPrefix(FinalPath<Char>(file));
    const View<Char> given = View<Char>(full).substr(folder.size());
    if (reached.empty()) return StoredName<Char>(full);
    if (const String<Char> plain = WithoutLongPrefix(full); EqualNoCase<Char>(reached, plain))
        return reached.substr(reached.size() - given.size());

    const OwnedHandle folderHandle =
        OpenFileHandle(Text<Char>(String<Char>(folder)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!folderHandle) return std::nullopt;
    String<Char> expected = WithoutLongPrefix(FinalPath<Char>(folderHandle.get()));
    if (expected.empty()) return std::nullopt;
    if (!IsSeparator(expected.back())) expected += '\\';
    if (reached.size() <= expected.size() ||
        !EqualNoCase<Char>(View<Char>(reached).substr(0, expected.size()), expected))
        return std::nullopt;
    String<Char> name = reached.substr(expected.size());
    if (EqualNoCase<Char>(name, given)) return name;
    // A short name of the file's own, which its entry in the folder tells from a link of another name.
    const auto stored = StoredName<Char>(full);
    if (!stored || !EqualNoCase<Char>(*stored, name)) return std::nullopt;
    return name;
}

/// What the system's own file functions report besides their status.
struct IoStatus {
    union {
        LONG Status;
        void* Pointer;
    };
    ULONG_PTR Information;
};

using NtSetInformation = LONG WINAPI(HANDLE, IoStatus*, void*, ULONG, int);
using NtQueryVolume = LONG WINAPI(HANDLE, IoStatus*, void*, ULONG, int);
using StatusToError = ULONG WINAPI(LONG);

NtSetInformation* SetInformation() {
    static auto* const set = SystemFunction<NtSetInformation>("NTDLL.DLL", "NtSetInformationFile");
    return set;
}

/// Calls the system's function and tells a failure as GetLastError does.
template <typename Call>
bool Succeeds(Call call) {
    static auto* const toError = SystemFunction<StatusToError>("NTDLL.DLL", "RtlNtStatusToDosError");
    const LONG status = call();
    if (status >= 0) return true;
    SetLastError(toError ? toError(status) : ERROR_GEN_FAILURE);
    return false;
}

}  // namespace

/// Windows opens no further handle to a file so marked: only the handle already open writes it.
bool MarkForDeletion(HANDLE file, bool marked) {
    constexpr int kDisposition = 13;
    auto* const set = SetInformation();
    BOOLEAN value = marked;
    IoStatus status{};
    return Platform.IsWinNT && set && Succeeds([&] { return set(file, &status, &value, sizeof value, kDisposition); });
}

namespace {

/// Gives the open file the target's name, in one step that replaces the target: no moment comes at which the name
/// is missing, whether the process goes on or not. Nothing where the system has no such step.
std::optional<bool> RenameReplacing(HANDLE file, const std::wstring& target) {
    constexpr int kRename = 10;
    struct Path {
        USHORT Length, MaximumLength;
        wchar_t* Buffer;
    };
    using ToNtPath = BOOLEAN WINAPI(const wchar_t*, Path*, wchar_t**, void*);
    using FreePath = void WINAPI(Path*);
    static auto* const toNt = SystemFunction<ToNtPath>("NTDLL.DLL", "RtlDosPathNameToNtPathName_U");
    static auto* const free = SystemFunction<FreePath>("NTDLL.DLL", "RtlFreeUnicodeString");
    auto* const set = SetInformation();
    Path path{};
    if (!set || !toNt || !free || !toNt(target.c_str(), &path, nullptr, nullptr)) return std::nullopt;
    const ScopeExit freed([&] { free(&path); });
    struct Rename {
        BOOLEAN ReplaceIfExists;
        HANDLE RootDirectory;
        ULONG FileNameLength;
        wchar_t FileName[1];
    };
    std::vector<char> buffer(offsetof(Rename, FileName) + path.Length + sizeof(wchar_t));
    auto* const rename = reinterpret_cast<Rename*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = path.Length;
    std::copy_n(path.Buffer, path.Length / sizeof(wchar_t), rename->FileName);
    IoStatus status{};
    return Succeeds([&] { return set(file, &status, buffer.data(), static_cast<ULONG>(buffer.size()), kRename); });
}

/// What the volume of an open file tells of itself, asked through the handle, which costs far less than a look-up by
/// name. Nothing where the system cannot tell it.
template <typename Info>
std::optional<Info> AskVolume(HANDLE file, int infoClass) {
    static auto* const query = SystemFunction<NtQueryVolume>("NTDLL.DLL", "NtQueryVolumeInformationFile");
    Info info{};
    IoStatus status{};
    if (!query || query(file, &status, &info, sizeof info, infoClass) < 0) return std::nullopt;
    return info;
}

/// The room left to this process on the volume of an open file.
template <typename Char>
std::optional<uint64_t> FreeBytesOn(HANDLE file, Text<Char> folder) {
    struct FullSize {
        LARGE_INTEGER Total, CallerAvailable, Available;
        ULONG SectorsPerUnit, BytesPerSector;
    };
    constexpr int kFullSize = 7;
    if (const auto size = AskVolume<FullSize>(file, kFullSize))
        return uint64_t(size->CallerAvailable.QuadPart) * size->SectorsPerUnit * size->BytesPerSector;
    return FreeBytesOf<Char>(folder);
}

/// Whether content of this size can be written over the existing file: writing over it frees the old file's room
/// first, and where the content needs more than that and the free room, the file would be left cut. The file is
/// measured where the writer will reach it, through any link, on its own volume. Where the room or the size cannot
/// be told, the system is left to say. `known` holds the room and the old file's size where they were asked already.
template <typename Char>
bool FitsInPlace(Text<Char> target, std::optional<uint64_t> size,
                 std::optional<std::pair<std::optional<uint64_t>, uint64_t>> known = std::nullopt) {
    if (!size) return true;
    if (known) return !known->first || RoomFor(*size) <= *known->first + RoomFor(known->second);
    const String<Char> full = ExpandFullPath<Char>(target);
    const String<Char> folder(SplitPath<Char>(full).Folder);
    std::optional<uint64_t> free, oldSize;
    if (const OwnedHandle file =
            OpenFileHandle(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING)) {
        free = FreeBytesOn<Char>(file.get(), Text<Char>(folder));
        oldSize = GetFileSizeByHandle(file.get());
    } else if (!folder.empty()) {
        free = FreeBytesOf<Char>(folder);
    }
    if (!oldSize) oldSize = GetFileSizeByEntry(target);
    return !free || RoomFor(*size) <= *free + RoomFor(oldSize.value_or(0));
}

/// Whether a write to the file may fail only when it is flushed or closed: a volume on the network may hold an error
/// back until then, a full disk of the server above all. A local volume takes its room as it is written, so that
/// writing fails at once where it fails; and a process that dies leaves what it wrote to the system, which writes it
/// out. So the new file is flushed before it takes the old one's place only on the network, or where the kind of
/// volume cannot be told. On a local disk the flush would make each write wait for the disk, for no fault that it
/// guards against.
bool MayHoldErrorsBack(HANDLE file) {
    struct Device {
        ULONG Type, Characteristics;
    };
    constexpr int kDeviceInfo = 4;
    constexpr ULONG kRemote = 0x10, kNetworkFileSystem = 0x14;
    const auto device = AskVolume<Device>(file, kDeviceInfo);
    return !device || (device->Characteristics & kRemote) || device->Type == kNetworkFileSystem;
}

/// What the file has of its own: attributes, creation time, size and how many names it has.
struct FileFacts {
    DWORD Attributes = 0;
    FILETIME Created{};
    uint64_t Size = 0;
    DWORD Links = 0;
};

/// Asked by class where the system can: the kind that gives all at once also asks for the volume's serial number,
/// which under Wine costs more than the rest of a replacement.
std::optional<FileFacts> FactsOf(HANDLE file) {
    using Query = BOOL WINAPI(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD);
    static auto* const query = SystemFunction<Query>("KERNEL32.DLL", "GetFileInformationByHandleEx");
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (query && query(file, FileBasicInfo, &basic, sizeof basic) &&
        query(file, FileStandardInfo, &standard, sizeof standard)) {
        return FileFacts{.Attributes = basic.FileAttributes,
                         .Created = {static_cast<DWORD>(basic.CreationTime.LowPart),
                                     static_cast<DWORD>(basic.CreationTime.HighPart)},
                         .Size = static_cast<uint64_t>(standard.EndOfFile.QuadPart),
                         .Links = standard.NumberOfLinks};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileFacts{.Attributes = info.dwFileAttributes,
                     .Created = info.ftCreationTime,
                     .Size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
                     .Links = info.nNumberOfLinks};
}

/// Gives the new file the old one's attributes and creation time, through its handle where the system can.
bool SetFacts(HANDLE file, DWORD attributes, FILETIME created) {
    constexpr int kBasic = 4;
    auto* const set = SetInformation();
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = created.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(created.dwHighDateTime);
    basic.FileAttributes = attributes;
    IoStatus status{};
    return set && Succeeds([&] { return set(file, &status, &basic, sizeof basic, kBasic); });
}

/// The file's security descriptor with its access list; empty where the system keeps none.
std::vector<BYTE> SecurityOf(HANDLE file) {
    std::vector<BYTE> descriptor(512);
    DWORD needed = 0;
    if (!GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor.data(), descriptor.size(), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size()) return {};
        descriptor.resize(needed);
        if (!GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return {};
    }
    return descriptor;
}

/// The old file's access list, where it has one of its own: protected from the folder's, or with an entry that the
/// folder did not give it. A new file gets the folder's by itself, so the usual file needs nothing more. Empty
/// otherwise, or where the system keeps no security.
std::vector<BYTE> OwnAccessList(HANDLE file) {
    std::vector<BYTE> descriptor = SecurityOf(file);
    BOOL present = FALSE, defaulted = FALSE;
    ACL* list = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (descriptor.empty() || !GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted) || !present ||
        !list || !GetSecurityDescriptorControl(descriptor.data(), &control, &revision)) {
        return {};
    }
    if (control & SE_DACL_PROTECTED) return descriptor;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* entry = nullptr;
        if (GetAce(list, index, reinterpret_cast<void**>(&entry)) && !(entry->AceFlags & INHERITED_ACE))
            return descriptor;
    }
    return {};
}

/// Gives the new file the old one's access list, unless it has the same already, as under Wine, where every file
/// has a list of its own that the folder did not give it.
bool CarryAccessList(HANDLE file, std::vector<BYTE>& old) {
    BOOL present = FALSE, defaulted = FALSE;
    ACL* oldList = nullptr;
    ACL* freshList = nullptr;
    GetSecurityDescriptorDacl(old.data(), &present, &oldList, &defaulted);
    std::vector<BYTE> fresh = SecurityOf(file);
    if (!fresh.empty() && GetSecurityDescriptorDacl(fresh.data(), &present, &freshList, &defaulted) && present &&
        freshList && freshList->AclSize == oldList->AclSize &&
        std::equal(reinterpret_cast<BYTE*>(oldList), reinterpret_cast<BYTE*>(oldList) + oldList->AclSize,
                   reinterpret_cast<BYTE*>(freshList))) {
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(old.data(), &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, oldList, nullptr) == ERROR_SUCCESS;
}

constexpr std::string_view kFreshPrefix = "~zor", kFreshSuffix = ".tmp";

/// The name of a new file in the folder, which ends in a backslash.
template <typename Char>
String<Char> FreshName(View<Char> folder, uint32_t number) {
    String<Char> name(folder);
    name.append(kFreshPrefix.begin(), kFreshPrefix.end());
    for (int shift = 28; shift >= 0; shift -= 4) name += static_cast<Char>("0123456789abcdef"[number >> shift & 15]);
    name.append(kFreshSuffix.begin(), kFreshSuffix.end());
    return name;
}

/// A number of the file's name, the same for every spelling of it.
template <typename Char>
uint32_t NumberOf(View<Char> name) {
    uint32_t hash = 2166136261u;
    for (const Char unit : name) hash = (hash ^ static_cast<uint32_t>(ToUpper(unit))) * 16777619u;
    return hash;
}

/// Creates a file of a new name in the folder, which ends in a backslash. Empty when none can be made.
/// With `open`, the file stays open with that access.
template <typename Char>
String<Char> CreateFreshFile(View<Char> folder, OwnedHandle* open = nullptr, DWORD access = GENERIC_WRITE) {
    constexpr int kAttempts = 16;
    static std::atomic<uint32_t> counter = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const String<Char> name =
            FreshName(folder, GetTickCount() ^ GetCurrentProcessId() << 16 ^ ++counter * 0x9E3779B9u);
        if (OwnedHandle made = OpenFileHandle(Text<Char>(name), access, 0, CREATE_NEW)) {
            if (open) *open = std::move(made);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

/// The same, kept open, which the system removes when its handle is closed, by the process's end too, until it is
/// unmarked. Between its making and its marking, and between its unmarking and its taking the old file's place, a
/// writer killed would leave it behind: so its name is first the one that belongs to the file it replaces, which
/// the next writer of that file makes anew over what was left. A name that another writer holds goes to a name of
/// its own.
template <typename Char>
String<Char> CreateMarkedFile(View<Char> folder, View<Char> replaced, DWORD access, OwnedHandle& open, bool& marked) {
    String<Char> name = FreshName(folder, NumberOf(replaced));
    open = OpenFileHandle(Text<Char>(name), access, 0, CREATE_ALWAYS);
    if (!open) name = CreateFreshFile<Char>(folder, &open, access);
    marked = open && MarkForDeletion(open.get(), true);
    return name;
}

/// Whether this process replaces a file in the folder for the first time, as far as it remembers the last few folders.
/// Races between threads cost at most one more look.
template <typename Char>
bool FirstReplacementIn(View<Char> folder) {
    static std::atomic<uint32_t> seen[16] = {};
    static std::atomic<uint32_t> next = 0;
    const uint32_t number = NumberOf(folder) | 1;  // never 0, which marks a place still empty
    for (const auto& place : seen) {
        if (place.load(std::memory_order_relaxed) == number) return false;
    }
    seen[next++ % std::size(seen)].store(number, std::memory_order_relaxed);
    return true;
}

/// Removes the new files that writers killed on the way left in the folder. A file that a live writer holds open
/// cannot be removed and stays. A look through a large folder costs milliseconds: the writers that hand the new file
/// to another writer by its name, whose copies a kill leaves, look each time, far less than such a write costs; the
/// others, whose copies the system removes, look once in each folder while the process lives, so that what the first
/// kind left goes with the next run that writes a file there.
template <typename Char>
void RemoveLeftovers(View<Char> folder) {
    String<Char> mask(folder);
    mask.append(kFreshPrefix.begin(), kFreshPrefix.end());
    mask += '*';
    mask.append(kFreshSuffix.begin(), kFreshSuffix.end());
    TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW> found;
    const OwnedFind search(ForChar<Char>(FindFirstFileA, FindFirstFileW)(mask.c_str(), &found));
    if (!search) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const String<Char> path = String<Char>(folder) + found.cFileName;
        ForChar<Char>(DeleteFileA, DeleteFileW)(path.c_str());
    } while (ForChar<Char>(FindNextFileA, FindNextFileW)(search.get(), &found));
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

/// Puts the new file in the old one's place in one step, through its handle where the system can, by name
/// otherwise. The system's own replacement is not used: under Wine it removes the old file before the new one has
/// its name, so that a reader, or a writer killed then, finds no file at all, and it leaves copies behind where it
/// cannot remove them.
template <typename Char>
bool Swap(OwnedHandle& written, bool& marked, Text<Char> fresh, Text<Char> replaced) {
    if (!Platform.IsWinNT) {
        written.reset();
        return SwapThroughAside(fresh, replaced);
    }
    if (written) {
        // Unmarked, the new file is no longer the system's to remove, but the destructor's again.
        const bool wasMarked = marked;
        if (wasMarked) {
            if (!MarkForDeletion(written.get(), false)) return false;
            marked = false;
        }
        if (const auto renamed = RenameReplacing(written.get(), Convert<wchar_t, Char>(replaced))) {
            if (!*renamed && wasMarked) {
                const DWORD error = GetLastError();
                marked = MarkForDeletion(written.get(), true);
                SetLastError(error);
            }
            return *renamed;
        }
        written.reset();
    }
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
FileReplacement<Char>::FileReplacement(Text<Char> target, ReplacedTraits traits, std::optional<uint64_t> size,
                                       std::optional<DWORD> share)
    : target_(target), traits_(traits), share_(share) {
    const CriticalErrorsHidden noSystemBox;
    const DWORD error = GetLastError();
    const ScopeExit keepError([error] { SetLastError(error); });
    if (target.empty() || IsDeviceName<Char>(target)) return;
    if (share) {
        // A name that is new is made at once, which costs one look through the folder, where asking first would cost
        // two. Any other failure than an existing file is left to Open to tell.
        created_ = OpenFileHandle(target, GENERIC_WRITE, *share, CREATE_NEW);
        if (created_ || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) return;
    }

    // Opened without sharing, which fails while another process holds the file: that one sees it written over, as
    // before.
    OwnedHandle probe = OpenFileHandle(target, GENERIC_WRITE, 0, OPEN_EXISTING);
    const auto file = probe && GetFileType(probe.get()) == FILE_TYPE_DISK ? FactsOf(probe.get()) : std::nullopt;
    bool existing = file && !(file->Attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!probe) {
        const auto attributes = GetAttributes(target);
        existing = attributes && !(*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    }
    // Whatever the reason that an existing file is written in place, it is not cut for content that cannot fit.
    std::optional<std::pair<std::optional<uint64_t>, uint64_t>> room;
    const ScopeExit checkRoom([&] {
        overwrites_ = InPlace() && existing;
        if (overwrites_) fits_ = FitsInPlace<Char>(target, size, room);
    });
    if (!file || !existing) return;
    const String<Char> full = ExpandFullPath<Char>(target);
    const View<Char> folder = SplitPath<Char>(full).Folder;
    room.emplace(FreeBytesOn<Char>(probe.get(), Text<Char>(String<Char>(folder))), file->Size);
    // A moved file replaces the folder's entry, and keeps its own access list.
    const bool moved = traits == ReplacedTraits::Moved;
    if (folder.empty() || (!moved && (file->Links != 1 || (file->Attributes & kWrittenInPlace)))) return;
    const auto name = moved ? StoredName<Char>(full) : NameInFolder<Char>(probe.get(), full, folder);
    if (!name || (!moved && NeedsOldRoom(size, room->first, file->Size))) return;
    std::vector<BYTE> accessList = moved ? std::vector<BYTE>() : OwnAccessList(probe.get());
    probe.reset();

    // Until the new file takes its place, others may read the file but not change it. The writer may read it too.
    guard_ = OpenFileHandle(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!guard_) return;
    // A new file that the writer writes through its handle is removed by the system should the process die before
    // it takes the old one's place; one written by name cannot be so marked, and is left for the next replacement in
    // the folder to remove. The set-aside swap off the NT family keeps the old file under such a name for a while,
    // and none is removed there.
    const DWORD access = GENERIC_WRITE | DELETE | (accessList.empty() ? 0 : WRITE_DAC | READ_CONTROL);
    const bool throughHandle = share && Platform.IsWinNT;
    if (Platform.IsWinNT && (!throughHandle || FirstReplacementIn<Char>(folder))) RemoveLeftovers<Char>(folder);
    if (throughHandle) {
        fresh_ = CreateMarkedFile<Char>(folder, *name, access, freshHandle_, marked_);
    } else {
        fresh_ = CreateFreshFile<Char>(folder);
    }
    if (fresh_.empty()) {
        guard_.reset();
        return;
    }
    replaced_ = String<Char>(folder) + *name;
    attributes_ = file->Attributes;
    createdTime_ = file->Created;
    accessList_ = std::move(accessList);
}

template <typename Char>
bool FileReplacement<Char>::Fits(uint64_t size) {
    if (overwrites_) fits_ = FitsInPlace<Char>(target_, size);
    return Fits();
}

template <typename Char>
FileReplacement<Char>::~FileReplacement() {
    if (!InPlace() && !committed_) {
        const DWORD error = GetLastError();
        // A file marked for deletion goes with its last handle, the writer's own too.
        freshHandle_.reset();
        if (!marked_) DiscardFile<Char>(fresh_);
        SetLastError(error);
    }
}

template <typename Char>
OwnedHandle FileReplacement<Char>::Open() {
    if (created_) return std::move(created_);
    if (freshHandle_) return std::move(freshHandle_);
    const CriticalErrorsHidden noSystemBox;
    return OpenFileHandle(Name(), GENERIC_WRITE, share_.value_or(0), CREATE_ALWAYS);
}

template <typename Char>
bool FileReplacement<Char>::Commit(OwnedHandle written) {
    if (InPlace()) return true;
    // What another writer made by name, the system's copy for one, is opened again to give it the old file's place.
    const DWORD access = GENERIC_WRITE | DELETE | (accessList_.empty() ? 0 : WRITE_DAC | READ_CONTROL);
    if (!written) written = OpenFileHandle(Text<Char>(fresh_), access, 0, OPEN_EXISTING);
    const DWORD attributes = (attributes_ & kCarriedOver) | FILE_ATTRIBUTE_ARCHIVE;
    bool factsSet = false;
    if (written) {
        factsSet = traits_ != ReplacedTraits::Kept || SetFacts(written.get(), attributes, createdTime_);
        if (!factsSet) SetFileTime(written.get(), &createdTime_, nullptr, nullptr);
        if (!accessList_.empty()) CarryAccessList(written.get(), accessList_);
        if (MayHoldErrorsBack(written.get()) && !FlushFileBuffers(written.get())) return false;
    }
    if (!factsSet && !marked_) {
        written.reset();
        SetAttributes<Char>(fresh_, attributes);
    }
    guard_.reset();
    committed_ = Swap<Char>(written, marked_, fresh_, replaced_);
    return committed_;
}

bool SetAttributesOf(HANDLE file, DWORD attributes) {
    return Platform.IsWinNT && SetFacts(file, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, FILETIME{});
}

template <typename Char>
bool RenameOverFile(Text<Char> from, Text<Char> to) {
    return SwapThroughAside<Char>(from, Text<Char>(ExpandFullPath<Char>(to)));
}

template bool RenameOverFile(Text<char>, Text<char>);
template bool RenameOverFile(Text<wchar_t>, Text<wchar_t>);
template class FileReplacement<char>;
template class FileReplacement<wchar_t>;

}  // namespace zor
