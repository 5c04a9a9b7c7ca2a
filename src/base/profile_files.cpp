#include "base/profile_files.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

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

/// A file that is there but fails to read before its end: the system takes what it read for the whole file, and
/// would write only that back.
bool FailsPartWay(Text<char> path) {
    const OwnedHandle handle = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    return handle && !ReadsToItsEnd(handle.get());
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

/// The character unit at `index` of the file's bytes.
unsigned UnitAt(std::string_view file, const Encoding& encoding, size_t index) {
    const auto* first = reinterpret_cast<const unsigned char*>(file.data()) + index * encoding.Unit;
    if (encoding.Unit == 1) return first[0];
    return encoding.IsBigEndian ? first[0] << 8 | first[1] : first[1] << 8 | first[0];
}

/// The entry's value as the system reads it, or nothing when the entry is missing.
template <typename Char>
std::optional<std::basic_string<Char>> ReadEntry(const Char* path, const Char* section, const Char* key) {
    constexpr DWORD kBufferSize = 65535;
    const auto buffer = std::make_unique_for_overwrite<Char[]>(kBufferSize);
    const auto read = [&](const Char* fallback) {
        return std::basic_string<Char>(buffer.get(), ForChar<Char>(GetPrivateProfileStringA, GetPrivateProfileStringW)(
                                                         section, key, fallback, buffer.get(), kBufferSize, path));
    };
    constexpr Char kFirst[] = {1, 0}, kSecond[] = {2, 0};
    std::basic_string<Char> value = read(kFirst);
    if (value == kFirst && read(kSecond) == kSecond) return std::nullopt;
    return value;
}

/// The file's text as the system reads it, without the mark of its encoding.
std::wstring DecodedText(std::string_view bytes, const Encoding& encoding) {
    if (encoding.Unit == 2) {
        std::wstring text;
        for (size_t index = 1; index < bytes.size() / 2; ++index)
            text += static_cast<wchar_t>(UnitAt(bytes, encoding, index));
        return text;
    }
    return encoding.PerAdded == 3 ? ToWide(bytes.substr(3), CP_UTF8) : ToWide(bytes);
}

/// Whether the system takes the write as a change of nothing and leaves the file alone: only when the entry holds
/// the value as the system keeps it, which a read does not always show. A read takes away the quotes around a
/// value, which the system keeps and writes over; and the ANSI twins give, for a character of a UTF-8 or UTF-16 file
/// that the code page lacks, a likeness or a question mark, which the system writes over with that character.
bool HoldsValue(Text<char> path, const ProfileEntry& entry, const std::optional<std::string>& present,
                std::string_view old, const Encoding& encoding) {
    if (!present || *present != std::string_view(*entry.Value)) return false;
    const std::wstring value = ToWide(*entry.Value);
    if (Platform.IsWinNT) {
        const std::wstring section = ToWide(entry.Section), key = ToWide(*entry.Key);
        if (ReadEntry(ToWide(path).c_str(), section.c_str(), key.c_str()) != value) return false;
    } else if (encoding.Unit != 1 || encoding.PerAdded != 1) {
        return false;
    }
    const std::wstring text = DecodedText(old, encoding);
    return std::ranges::none_of(std::wstring_view(L"\"'"),
                                [&](wchar_t quote) { return text.find(quote + value + quote) != std::wstring::npos; });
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

/// A text as the lines of a file are compared: without blanks, which the system takes away around the equals sign
/// and at the ends of lines and values.
std::wstring WithoutBlanks(std::wstring_view text) {
    std::wstring kept;
    std::ranges::copy_if(text, std::back_inserter(kept), [](wchar_t c) { return c != ' ' && c != '\t'; });
    return kept;
}

/// The lines of a file without their blanks, and without the empty ones, which the system drops.
std::vector<std::wstring> ComparedLines(std::string_view bytes) {
    std::vector<std::wstring> lines(1);
    for (const wchar_t c : DecodedText(bytes, EncodingOf(bytes))) {
        if (c == '\r' || c == '\n') {
            if (!lines.back().empty()) lines.emplace_back();
        } else if (c != ' ' && c != '\t') {
            lines.back() += c;
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

/// The lines that a whole rewrite for the entry takes away from the old file and puts in, told apart from a cut.
class EntryLines {
public:
    explicit EntryLines(const ProfileEntry& entry)
        : section_(WithoutBlanks(ToWide(entry.Section))),
          key_(entry.Key ? WithoutBlanks(ToWide(*entry.Key)) : std::wstring()),
          value_(entry.Value ? std::optional(WithoutBlanks(ToWide(*entry.Value))) : std::nullopt),
          deletesSection_(!entry.Key) {}

    /// Whether `now` is the rewrite of `old` whole: what lies between the lines that both begin with and those that
    /// both end with is the entry's change alone. A cut takes lines off the end, and with them, in that middle, more
    /// of the old lines than the change takes away, or the entry's new line.
    bool IsWholeRewrite(const std::vector<std::wstring>& old, const std::vector<std::wstring>& now,
                        bool hadEntry) const {
        const size_t shorter = std::min(old.size(), now.size());
        size_t front = 0, back = 0;
        while (front < shorter && old[front] == now[front]) ++front;
        while (back < shorter - front && old[old.size() - 1 - back] == now[now.size() - 1 - back]) ++back;
        const std::span gone(old.begin() + front, old.end() - back), added(now.begin() + front, now.end() - back);
        if (deletesSection_) {
            return added.empty() && !gone.empty() && IsHeaderOf(gone.front()) &&
                   std::ranges::none_of(gone.subspan(1),
                                        [](const std::wstring& line) { return line.starts_with('['); });
        }
        if (!value_) return added.empty() && gone.size() == 1 && IsKeyLine(gone.front());
        // A value that the rewrite writes with the same text, blanks and quotes aside.
        if (gone.empty() && added.empty())
            return hadEntry && std::ranges::any_of(now, [&](const auto& line) { return IsNewLine(line); });
        if (gone.size() > 1 || (gone.size() == 1 && !IsKeyLine(gone.front()))) return false;
        // A new section, with its entry.
        const auto entryLines =
            gone.empty() && added.size() == 2 && IsHeaderOf(added.front()) ? added.subspan(1) : added;
        return entryLines.size() == 1 && IsNewLine(entryLines.front());
    }

private:
    bool IsHeaderOf(std::wstring_view line) const {
        return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
               EqualNoCase<wchar_t>(line.substr(1, line.size() - 2), section_);
    }
    bool IsKeyLine(std::wstring_view line) const { return EqualNoCase<wchar_t>(line.substr(0, line.find('=')), key_); }
    bool IsNewLine(std::wstring_view line) const {
        const size_t equals = line.find('=');
        return equals != std::wstring_view::npos && IsKeyLine(line) && line.substr(equals + 1) == *value_;
    }

    std::wstring section_, key_;
    std::optional<std::wstring> value_;
    bool deletesSection_;
};

/// A rewrite that ran out of room leaves the volume full and the file ending where its last cluster does: longer
/// than the size foreseen for it, which it outgrew, or inside a line, or, where the cut falls on a line's end,
/// without the old file's lines that the entry keeps or without the entry's new line. A write that the system left
/// undone leaves the old bytes.
bool LooksCut(Text<char> path, const Room& before, const OldFile& old, const Encoding& encoding, uint64_t foreseen,
              const ProfileEntry& entry, bool hadEntry) {
    const auto after = RoomFor(path, FreeSpaceFor(path));
    if (!after || after->Free >= before.Cluster) return false;
    const OwnedHandle handle = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const auto bytes = handle ? ReadWholeFile(handle.get()) : std::nullopt;
    if (!bytes || bytes->size() % before.Cluster != 0) return false;
    const auto isWhole = [&] {
        return EntryLines(entry).IsWholeRewrite(ComparedLines(old.Bytes), ComparedLines(*bytes), hadEntry);
    };
    // The old bytes are left by a write that the system took as a change of nothing, and by a delete that found
    // nothing; but also by a rewrite that put a new entry at the end and was cut off just before it.
    if (*bytes == old.Bytes) return entry.Key && entry.Value && !isWhole();
    return bytes->size() > foreseen || !EndsAsWritten(*bytes, encoding) || !isWhole();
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
    if (FailsPartWay(path)) return false;
    // Most volumes have room to spare: there the system cannot cut the file for want of room, and is called at once.
    const auto free = FreeSpaceFor(path);
    if (free && HasRoomToSpare(path, *free, entry)) return write();
    if (IsKeptInRegistry(path, entry.Section)) return write();
    const auto room = RoomFor(path, free);
    const auto old = room ? ReadOldFile(path, room->Cluster) : std::nullopt;
    if (!old) return write();
    const Encoding encoding = EncodingOf(old->Bytes);
    const auto present =
        entry.Key && entry.Value ? ReadEntry(path.c_str(), entry.Section.c_str(), entry.Key->c_str()) : std::nullopt;
    // The system leaves the file alone when the entry has that value already, and else writes it whole again.
    const bool isUnchanged = present && HoldsValue(path, entry, present, old->Bytes, encoding);
    const uint64_t size = RewrittenSize(old->Bytes, encoding, AddedBytes(entry, present, encoding));
    if (!isUnchanged && RoundUp(size, room->Cluster) > room->Free + old->Allocated) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    if (!write()) return false;
    if (!LooksCut(path, *room, *old, encoding, size, entry, present.has_value())) return true;
    PutBack(path, *old);
    SetLastError(ERROR_DISK_FULL);
    return false;
}

}  // namespace zor
