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
/// The brackets, the equals sign and line ends of a new section and entry, with a blank line before them.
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

struct Room {
    uint64_t Free = 0;  // what the caller may still use
    uint64_t Cluster = kUsualCluster;
};

std::optional<Room> RoomFor(std::string_view path) {
    const std::string folder(SplitPath<char>(path).Folder);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    Room room{available.QuadPart};
    const std::string root = std::string(VolumeOf<char>(path)) + '\\';
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceA(root.c_str(), &sectors, &bytes, &freeClusters, &clusters) && sectors && bytes) {
        room.Cluster = uint64_t{sectors} * bytes;
    }
    return room;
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
    return OldFile{true, std::move(*bytes), AllocatedBytes(handle.get(), bytes->size(), cluster)};
}

/// An upper bound of the size of the file that the system writes. It writes each line of the old file again
/// (with its blanks around "=" taken away) ended by CR LF, in the old file's encoding, and a write may add a
/// section and an entry.
uint64_t RewrittenSize(std::string_view old, std::optional<size_t> added) {
    const bool isWide = old.starts_with("\xFF\xFE") || old.starts_with("\xFE\xFF");
    const bool isBigEndian = old.starts_with("\xFE\xFF");
    const size_t unit = isWide ? 2 : 1;
    // An ANSI character takes up to three bytes in UTF-8, and one unit of two bytes in UTF-16.
    const uint64_t perAdded = isWide ? 2 : old.starts_with("\xEF\xBB\xBF") ? 3 : 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(old.data());
    const auto at = [&](size_t index) -> unsigned {
        const unsigned char* first = bytes + index * unit;
        return !isWide ? first[0] : isBigEndian ? first[0] << 8 | first[1] : first[1] << 8 | first[0];
    };
    const size_t units = old.size() / unit;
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
    return old.size() + missing * unit + (added ? (*added + kEntryFrame) * perAdded : 0);
}

uint64_t RoundUp(uint64_t size, uint64_t cluster) {
    return (size + cluster - 1) / cluster * cluster;
}

/// A rewrite that ran out of room leaves the volume full and the file ending where its last cluster does.
bool LooksCut(Text<char> path, const Room& before) {
    const auto after = RoomFor(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!after || after->Free >= before.Cluster || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    return (uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow) % before.Cluster == 0;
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

bool GuardedProfileWrite(std::optional<Text<char>> file, Text<char> section, std::optional<size_t> added,
                         const std::function<bool()>& write) {
    const std::string path = ProfileFilePath(file);
    if (path.empty() || IsKeptInRegistry(path, section)) return write();
    const auto room = RoomFor(path);
    const auto old = room ? ReadOldFile(path, room->Cluster) : std::nullopt;
    if (!old) return write();
    if (RoundUp(RewrittenSize(old->Bytes, added), room->Cluster) > room->Free + old->Allocated) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    if (!write()) return false;
    if (!LooksCut(path, *room)) return true;
    PutBack(path, *old);
    SetLastError(ERROR_DISK_FULL);
    return false;
}

}  // namespace zor
