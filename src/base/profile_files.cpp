#include "base/profile_files.h"

#include "base/file_io.h"
#include "base/owners.h"
#include "base/paths.h"
#include "base/platform.h"

namespace zor {
namespace {

/// Where the system looks up the sections of INI files that it keeps in the registry instead.
constexpr char kMappingKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\";
constexpr uint64_t kUsualCluster = 4096;
/// The brackets, the equals sign and the line ends of a new section and entry, with a blank line before them.
constexpr uint64_t kEntryFrame = 10;

/// The file that the profile functions take a name for: a name without a drive or a folder lies in the Windows
/// directory; any other is completed as every file name is.
std::string ProfileFilePath(std::optional<Text<char>> file) {
    const std::string_view name = file ? std::string_view(*file) : "win.ini";
    if (HasDrive<char>(name) || std::ranges::any_of(name, IsSeparator<char>)) return ExpandFullPath<char>(name);
    char windows[MAX_PATH] = "";
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string path(windows, length);
    if (LastChar<char>(path) != '\\') path += '\\';
    return path.append(name);
}

/// A section that the mapping table names for the file's name, or a file whose every section it maps: the
/// system writes its entries into the registry and leaves the file alone.
bool IsKeptInRegistry(std::string_view path, Text<char> section) {
    OwnedKey mapping, ofSection;
    const std::string name = std::string(kMappingKey).append(SplitPath<char>(path).Name);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, mapping.put()) != ERROR_SUCCESS) return false;
    const auto hasValue = [&](const char* value) {
        return RegQueryValueExA(mapping.get(), value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    };
    return hasValue(section.c_str()) || hasValue("") ||
           RegOpenKeyExA(mapping.get(), section.c_str(), 0, KEY_READ, ofSection.put()) == ERROR_SUCCESS;
}

/// The bytes that the caller may still use on the file's volume.
std::optional<uint64_t> FreeSpaceFor(std::string_view path) {
    return FreeBytesOf<char>(std::string(SplitPath<char>(path).Folder));
}

struct Room {
    uint64_t Free = 0;  // what the caller may still use
    uint64_t Cluster = kUsualCluster;
};

std::optional<Room> RoomFor(std::string_view path, std::optional<uint64_t> free) {
    if (!free) return std::nullopt;
    Room room{*free};
    const std::string root = std::string(VolumeOf<char>(path)) + '\\';
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceA(root.c_str(), &sectors, &bytes, &freeClusters, &clusters) && sectors && bytes) {
        room.Cluster = uint64_t{sectors} * bytes;
    }
    return room;
}

/// The most bytes that the system writes for one byte of the old file or of the entry's texts: a byte that is not
/// UTF-8 in a UTF-8 file comes back as U+FFFD in three, a lone line end comes back with its other half, and an ANSI
/// character of a text takes up to three in a UTF-8 file.
constexpr uint64_t kMostPerByte = 3;

/// More than any rewrite of a file of `oldSize` bytes for this entry can take, whatever the file's encoding and
/// lines: each byte at its widest, a CR LF of two UTF-16 units after the last line, and the entry as a new section.
uint64_t MostRewrittenSize(uint64_t oldSize, const ProfileEntry& entry) {
    const uint64_t added =
        entry.Key && entry.Value ? entry.Section.size() + entry.Key->size() + entry.Value->size() + kEntryFrame : 0;
    return (oldSize + added) * kMostPerByte + 4;
}

/// Whether the volume can hold any rewrite that the system may make, even with the old file still on it. The free
/// space counts whole clusters, so a bound that fits in it fits with its last cluster's rest too. Files that cannot
/// be measured are left to the full check.
bool HasRoomToSpare(Text<char> path, uint64_t free, const ProfileEntry& entry) {
    // The first Windows 95 cannot tell a file's size by its name alone.
    static auto* const getAttributes =
        SystemFunction<BOOL WINAPI(const char*, GET_FILEEX_INFO_LEVELS, void*)>("KERNEL32.DLL", "GetFileAttributesExA");
    if (!getAttributes) return false;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    uint64_t oldSize = 0;
    if (getAttributes(path.c_str(), GetFileExInfoStandard, &attributes)) {
        oldSize = uint64_t{attributes.nFileSizeHigh} << 32 | attributes.nFileSizeLow;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    return free >= MostRewrittenSize(oldSize, entry);
}

struct OldFile {
    bool Existed = false;
    std::string Bytes;
    uint64_t Allocated = 0;  // the room that emptying it gives back
};

uint64_t AllocatedBytes(HANDLE file, uint64_t size, uint64_t cluster) {
    using GetInformation = BOOL WINAPI(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*, DWORD);
    static auto* const getInformation = SystemFunction<GetInformation>("KERNEL32.DLL", "GetFileInformationByHandleEx");
    FILE_STANDARD_INFO information{};
    if (getInformation && getInformation(file, FileStandardInfo, &information, sizeof information))
        return information.AllocationSize.QuadPart;
    return size / cluster * cluster;  // the clusters that it fills for certain
}

/// Nothing when the file is there but cannot be read: the system then fails or succeeds by itself.
std::optional<OldFile> ReadOldFile(Text<char> path, uint64_t cluster) {
    const OwnedHandle handle = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle) return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(OldFile{}) : std::nullopt;
    auto bytes = ReadWholeFile(handle.get());
    if (!bytes) return std::nullopt;
    const uint64_t allocated = AllocatedBytes(handle.get(), bytes->size(), cluster);
    return OldFile{true, std::move(*bytes), allocated};
}

/// How the system writes a file again: in the encoding that its first bytes show.
struct Encoding {
    size_t Unit = 1;  // bytes of a character unit
    bool IsBigEndian = false;
    uint64_t PerAdded = 1;  // bytes that an added ANSI character may take: three in UTF-8, a unit in UTF-16
};

Encoding EncodingOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return {2, false, 2};
    if (bytes.starts_with("\xFE\xFF")) return {2, true, 2};
    if (bytes.starts_with("\xEF\xBB\xBF")) return {1, false, 3};
    return {};
}

/// The entry's value as the system reads it, or nothing when the entry is missing.
std::optional<std::string> ReadEntry(Text<char> path, Text<char> section, Text<char> key) {
    constexpr DWORD kBufferSize = 65535;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    const auto read = [&](const char* fallback) {
        return std::string(buffer.get(), GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback, buffer.get(),
                                                                  kBufferSize, path.c_str()));
    };
    std::string value = read("\x01");
    if (value == "\x01" && read("\x02") == "\x02") return std::nullopt;
    return value;
}

/// The bytes that a text of ANSI characters takes in the file.
uint64_t EncodedSize(std::string_view text, const Encoding& encoding) {
    if (encoding.PerAdded == 1) return text.size();
    const std::wstring wide = ToWide(text);
    return encoding.Unit == 2 ? wide.size() * encoding.Unit : ToAnsi(wide, CP_UTF8).size();
}

/// The bytes that the entry may add to the file: none for a delete; when the file has the entry already, those by
/// which the new value is longer, since the old line held at least the old value; else a new section and entry.
uint64_t AddedBytes(const ProfileEntry& entry, const std::optional<std::string>& present, const Encoding& encoding) {
    if (!entry.Key || !entry.Value) return 0;
    if (present) {
        const uint64_t now = EncodedSize(*present, encoding), then = EncodedSize(*entry.Value, encoding);
        return then > now ? then - now : 0;
    }
    return (entry.Section.size() + entry.Key->size() + entry.Value->size() + kEntryFrame) * encoding.PerAdded;
}

/// The character unit at `index` of the file's bytes.
unsigned UnitAt(std::string_view file, const Encoding& encoding, size_t index) {
    const auto* first = reinterpret_cast<const unsigned char*>(file.data()) + index * encoding.Unit;
    if (encoding.Unit == 1) return first[0];
    return encoding.IsBigEndian ? first[0] << 8 | first[1] : first[1] << 8 | first[0];
}

/// An upper bound of the size of the file that the system writes. It writes each line of the old file again
/// (with its blanks around "=" taken away) ended by CR LF, in the old file's encoding, and the entry.
uint64_t RewrittenSize(std::string_view old, const Encoding& encoding, uint64_t added) {
    const auto at = [&](size_t index) { return UnitAt(old, encoding, index); };
    const size_t units = old.size() / encoding.Unit;
    uint64_t missing = 0;  // units of line ends that the system adds
    for (size_t index = 0; index < units; ++index) {
        const unsigned c = at(index);
        if (c == '\r' && index + 1 < units && at(index + 1) == '\n') {
            ++index;
        } else if (c == '\r' || c == '\n') {
            ++missing;
        }
    }
    if (units && at(units - 1) != '\r' && at(units - 1) != '\n') missing += 2;
    return old.size() + missing * encoding.Unit + added;
}

uint64_t RoundUp(uint64_t size, uint64_t cluster) {
    return (size + cluster - 1) / cluster * cluster;
}

/// Every file that the system writes is empty or ends with CR LF.
bool EndsAsWritten(std::string_view file, const Encoding& encoding) {
    const size_t units = file.size() / encoding.Unit;
    if (units == 0) return true;
    return units >= 2 && UnitAt(file, encoding, units - 2) == '\r' && UnitAt(file, encoding, units - 1) == '\n';
}

/// A rewrite that ran out of room leaves the volume full and the file ending where its last cluster does: longer
/// than the size foreseen for it, which it outgrew, or else almost always inside a line. A whole rewrite may also end
/// at a cluster's edge of a full volume, but within that size and at a line's end; and a write that changed nothing
/// leaves the old bytes.
bool LooksCut(Text<char> path, const Room& before, const OldFile& old, const Encoding& encoding, uint64_t foreseen) {
    const auto after = RoomFor(path, FreeSpaceFor(path));
    if (!after || after->Free >= before.Cluster) return false;
    const OwnedHandle handle = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const auto bytes = handle ? ReadWholeFile(handle.get()) : std::nullopt;
    if (!bytes || bytes->size() % before.Cluster != 0 || *bytes == old.Bytes) return false;
    return bytes->size() > foreseen || !EndsAsWritten(*bytes, encoding);
}

/// Writes the old bytes over what the system left, which needs no more room than the cut file holds.
void PutBack(Text<char> path, const OldFile& old) {
    if (!old.Existed) {
        DeleteFileA(path.c_str());
        return;
    }
    const OwnedHandle handle = OpenFileHandle(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    if (handle && WriteFileBytes(handle.get(), old.Bytes.data(), old.Bytes.size())) {
        SetEndOfFile(handle.get());
        FlushFileBuffers(handle.get());
    }
}

}  // namespace

bool WriteProfileEntry(const ProfileEntry& entry) {
    const char* const key = entry.Key ? entry.Key->c_str() : nullptr;
    const char* const value = entry.Value ? entry.Value->c_str() : nullptr;
    const auto write = [&] {
        return (entry.File ? WritePrivateProfileStringA(entry.Section.c_str(), key, value, entry.File->c_str())
                           : WriteProfileStringA(entry.Section.c_str(), key, value)) != FALSE;
    };
    const std::string path = ProfileFilePath(entry.File);
    if (path.empty()) return write();
    // Most volumes have room to spare: there the system cannot cut the file, and its call alone keeps a write as
    // fast as it was without the guard.
    const auto free = FreeSpaceFor(path);
    if (free && HasRoomToSpare(path, *free, entry)) return write();
    if (IsKeptInRegistry(path, entry.Section)) return write();
    const auto room = RoomFor(path, free);
    const auto old = room ? ReadOldFile(path, room->Cluster) : std::nullopt;
    if (!old) return write();
    const Encoding encoding = EncodingOf(old->Bytes);
    const auto present = entry.Key && entry.Value ? ReadEntry(path, entry.Section, *entry.Key) : std::nullopt;
    // The system leaves the file alone when the entry has that value already.
    const bool isUnchanged = present && *present == std::string_view(*entry.Value);
    const uint64_t size = RewrittenSize(old->Bytes, encoding, AddedBytes(entry, present, encoding));
    if (!isUnchanged && RoundUp(size, room->Cluster) > room->Free + old->Allocated) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    if (!write()) return false;
    if (!LooksCut(path, *room, *old, encoding, size)) return true;
    PutBack(path, *old);
    SetLastError(ERROR_DISK_FULL);
    return false;
}

}  // namespace zor
