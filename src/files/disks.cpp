// Drives and volumes: which there are, their names and their space.
#include "files/disks.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "files/file_list.h"
#include "files/messages.h"
#include "files/sizes.h"

namespace zor {
namespace {

struct DiskGeometry {
    DWORD SectorsPerCluster, BytesPerSector, FreeClusters, TotalClusters;

    uint64_t ClusterSize() const { return uint64_t{SectorsPerCluster} * BytesPerSector; }
};

struct DiskSpace {
    uint64_t Free = 0, Total = 0;
};

/// From its second release on, the Windows 95 family has disks too large for the plain query's answers.
bool NeedsExtendedQueries() {
    return Platform.IsWin9x && !Platform.IsWin95First;
}

template <typename Char>
std::optional<DiskGeometry> QueryPlainGeometry(Text<Char> root) {
    DiskGeometry disk;
    if (!ForChar<Char>(GetDiskFreeSpaceA, GetDiskFreeSpaceW)(
            root.c_str(), &disk.SectorsPerCluster, &disk.BytesPerSector, &disk.FreeClusters, &disk.TotalClusters)) {
        return std::nullopt;
    }
    return disk;
}

/// Makes the DOS call "get extended free space", whose registers hold 32-bit addresses.
std::optional<DiskGeometry> QueryExtendedGeometry(Text<char> root) {
    constexpr DWORD kDriveInfoControl = 6, kGetExtendedFreeSpace = 0x7303, kCarryFlag = 1;
    struct {
        DWORD SizeAndLevel;
        DiskGeometry Geometry;
        DWORD Others[6];
    } answer{};
    struct {
        DWORD Ebx, Edx, Ecx, Eax, Edi, Esi, Flags;
    } registers{};
    static_assert(sizeof answer == 44 && sizeof registers == 28);

    if (sizeof(void*) != sizeof(DWORD) || !NeedsExtendedQueries()) return std::nullopt;
    const OwnedHandle device = OpenFileHandle("\\\\.\\VWIN32", 0, 0, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE);
    registers.Eax = kGetExtendedFreeSpace;
    registers.Edx = HandleToInt(root.c_str());
    registers.Edi = HandleToInt(&answer);
    registers.Ecx = sizeof answer;
    registers.Flags = kCarryFlag;
    DWORD returned = 0;
    const bool sent = device && DeviceIoControl(device.get(), kDriveInfoControl, &registers, sizeof registers,
                                                &registers, sizeof registers, &returned, nullptr);
    if (!sent || (registers.Flags & kCarryFlag)) return std::nullopt;
    return answer.Geometry;
}

std::optional<DiskGeometry> QueryGeometry(Text<char> root) {
    const auto plain = QueryPlainGeometry(root);
    if (!plain) return std::nullopt;
    return QueryExtendedGeometry(root).value_or(*plain);
}

std::optional<DiskSpace> QueryExtendedSpace(Text<char> root) {
    auto* const query = SystemFunction<decltype(GetDiskFreeSpaceExA)>("KERNEL32.DLL", "GetDiskFreeSpaceExA");
    ULARGE_INTEGER available, total, free;
    if (!query || !query(root.c_str(), &available, &total, &free)) return std::nullopt;
    return DiskSpace{free.QuadPart, total.QuadPart};
}

template <typename Char>
std::optional<DiskSpace> GetDiskSpace(Text<Char> root) {
    if (NeedsExtendedQueries()) {
        if (const auto space = QueryExtendedSpace(Convert<char>(root))) return space;
    }
    const auto disk = QueryPlainGeometry(root);
    if (!disk) return std::nullopt;
    return DiskSpace{disk->FreeClusters * disk->ClusterSize(), disk->TotalClusters * disk->ClusterSize()};
}

bool IsDriveArgument(std::string_view drive) {
    return drive.size() == 1 || HasDrive(drive);
}

bool DoDiskExist(InterpreterContext& context, Text<char> drive) {
    if (!IsDriveArgument(drive)) return context.Fail(Error::BadDiskArgument);
    return DriveExists(drive[0]);
}

template <uint64_t DiskSpace::*Which>
Value DoDiskFree(InterpreterContext& context, Text<char> drives, std::optional<int32_t> format) {
    uint64_t total = 0;
    for (const std::string_view item : SplitFileList(context, drives)) {
        const bool isShare = item.starts_with('\\');
        if (!isShare && !IsDriveArgument(item)) return context.Fail(Error::BadDiskArgument);
        if (!isShare && !DriveExists(item[0])) continue;
        const std::string root = isShare ? WithBackslash(item) : DriveRoot(item[0]);
        // The system's disk query takes a root of MAX_PATH characters.
        if (FitsLimit(root, kMaxPath)) total += GetDiskSpace<char>(root).value_or(DiskSpace{}).*Which;
    }
    return SpaceResult(context, total, format);
}

DWORD DoDiskInfo(InterpreterContext& context, Text<char> drive, uint32_t request) {
    if (!IsDriveArgument(drive) || !DriveExists(drive[0])) return context.Fail(Error::DiskInfoBadDrive);
    const auto disk = QueryGeometry(DriveRoot(drive[0]));
    if (!disk) return context.Fail(Error::DiskInfoFailed);

    const DWORD answers[] = {disk->SectorsPerCluster, disk->BytesPerSector, disk->FreeClusters, disk->TotalClusters};
    if (request < 1 || request > std::size(answers)) return context.Fail(Error::DiskInfoBadRequest);
    return answers[request - 1];
}

/// The mask's bits follow the order of the system's drive types. A mask of 0 asks for the unused letters.
bool IsScanned(char letter, uint32_t mask) {
    const UINT type = GetDriveTypeA(DriveRoot(letter).c_str());
    if (type <= DRIVE_NO_ROOT_DIR) return mask == 0 && letter >= 'C';
    return type <= DRIVE_RAMDISK && (mask & 1u << (type - DRIVE_REMOVABLE));
}

std::string DoDiskScan(InterpreterContext& context, uint32_t mask) {
    std::string list;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsScanned(letter, mask)) continue;
        if (!list.empty()) list += context.Settings.FileListDelimiter;
        list += {letter, ':'};
    }
    return list;
}

struct VolumeInfo {
    char Name[kMaxTextLength + 1] = "", FileSystem[kMaxTextLength + 1] = "";
    DWORD Serial = 0, LongestName = 0, Flags = 0;
};

bool QueryVolume(InterpreterContext& context, Text<char> root, VolumeInfo& volume) {
    if (GetVolumeInformationA(root.c_str(), volume.Name, sizeof volume.Name, &volume.Serial, &volume.LongestName,
                              &volume.Flags, volume.FileSystem, sizeof volume.FileSystem)) {
        return true;
    }
    const DWORD code = GetLastError();
    RecordApiError(context, code, "GetVolumeInformation");
    const bool badRoot = code == ERROR_INVALID_DATA || code == ERROR_BAD_NETPATH || code == ERROR_BAD_PATHNAME;
    return context.Fail(badRoot ? Error::VolInfoBadRoot : Error::VolInfoFailed);
}

Value DoDiskVolInfo(InterpreterContext& context, Text<char> root, uint32_t request) {
    enum Request : uint32_t { kName = 1, kFileSystem, kSerialText, kSerial, kLongestName, kFirstFlag };
    constexpr DWORD kFlags[] = {FILE_CASE_PRESERVED_NAMES, FILE_CASE_SENSITIVE_SEARCH, FILE_UNICODE_ON_DISK,
                                FILE_PERSISTENT_ACLS,      FILE_FILE_COMPRESSION,      FILE_VOLUME_IS_COMPRESSED};
    Value result(context);
    VolumeInfo volume;
    const std::string fullRoot = WithBackslash(root);
    if (!FitsLimit(fullRoot, kMaxPath)) return context.Fail(Error::VolInfoBadRoot);
    if (!QueryVolume(context, fullRoot, volume)) return result;

    switch (request) {
        case kName: result.SetText(volume.Name); break;
        case kFileSystem: result.SetText(volume.FileSystem); break;
        case kSerialText: result.SetText(Format("%04X-%04X", HIWORD(volume.Serial), LOWORD(volume.Serial))); break;
        case kSerial: result.SetInteger(static_cast<int32_t>(volume.Serial)); break;
        case kLongestName: result.SetInteger(static_cast<int32_t>(volume.LongestName)); break;
        default:
            if (request - kFirstFlag >= std::size(kFlags)) return context.Fail(Error::VolInfoBadRequest);
            result.SetInteger((volume.Flags & kFlags[request - kFirstFlag]) != 0);
    }
    return result;
}

}  // namespace

uint64_t GetClusterSize(std::string_view path) {
    const std::string full = ExpandFullPath(path);
    const auto disk = HasDrive<char>(full) ? QueryGeometry(DriveRoot(full[0])) : std::nullopt;
    return disk ? disk->ClusterSize() : 0;
}

template <typename Char>
bool HasDiskFreeSpace(Text<Char> root, uint64_t bytes) {
    const auto space = GetDiskSpace(root);
    return !space || bytes <= space->Free;
}
template bool HasDiskFreeSpace(Text<char>, uint64_t);
template bool HasDiskFreeSpace(Text<wchar_t>, uint64_t);

BUILTIN(DiskExist, Quiet(Bind<DoDiskExist>));
BUILTIN(DiskFree, Quiet(Bind<DoDiskFree<&DiskSpace::Free>>));
BUILTIN(DiskInfo, Quiet(Bind<DoDiskInfo>));
BUILTIN(DiskScan, Quiet(Bind<DoDiskScan>));
BUILTIN(DiskSize, Quiet(Bind<DoDiskFree<&DiskSpace::Total>>));
BUILTIN(DiskVolInfo, Quiet(Bind<DoDiskVolInfo>));

}  // namespace zor
