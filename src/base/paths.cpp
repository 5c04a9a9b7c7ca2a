#include "base/paths.h"

#include "base/directory_search.h"
#include "base/file_io.h"

namespace zor {
namespace {

constexpr size_t kDriveLength = 2, kRootLength = 3;

/// Runs a system function that answers with the text's length, or with the room it needs.
template <typename Char, typename Query>
String<Char> QueryText(Query query) {
    String<Char> text(MAX_PATH, Char{});
    DWORD length = query(text.data(), MAX_PATH);
    if (length >= text.size()) {
        text.resize(length + 1);
        length = query(text.data(), length + 1);
    }
    text.resize(length < text.size() ? length : 0);
    return text;
}

template <typename Char>
String<Char> ReadEnvironment(Text<Char> name) {
    return QueryText<Char>([&](Char* buffer, DWORD size) {
        return ForChar<Char>(GetEnvironmentVariableA, GetEnvironmentVariableW)(name.c_str(), buffer, size);
    });
}

/// The hidden environment variable that holds a drive's current directory.
template <typename Char>
String<Char> DriveVariable(Char letter) {
    return {'=', ToUpper(letter), ':'};
}

/// The first separator from `from` on, or the end.
template <typename Char>
size_t EndOfComponent(View<Char> path, size_t from) {
    while (from < path.size() && !IsSeparator(path[from])) from += CharLength(path, from);
    return std::min(from, path.size());
}

/// The position behind \\server\share; npos unless the path names both.
template <typename Char>
size_t EndOfShare(View<Char> path) {
    constexpr size_t kServer = 2;
    const size_t serverEnd = EndOfComponent(path, kServer);
    const size_t shareEnd = EndOfComponent(path, serverEnd + 1);
    return serverEnd > kServer && shareEnd > serverEnd + 1 ? shareEnd : npos;
}

template <typename Char>
String<Char> JoinToUncDirectory(View<Char> directory, View<Char> name) {
    if (!IsSeparator(name[0])) return WithBackslash(directory).append(name);
    const size_t shareEnd = EndOfShare(directory);
    if (shareEnd == npos) return String<Char>(name);
    return WithBackslash(directory.substr(0, shareEnd)).append(name.substr(1));
}

/// Removes the "." and ".." of a path with a drive. Nothing when one of them leads above the root.
template <typename Char>
std::optional<String<Char>> FoldDots(View<Char> path) {
    size_t at = EndOfComponent(path, 0);
    String<Char> folded(path.substr(0, at));
    while (at < path.size()) {
        const size_t end = EndOfComponent(path, at + 1);
        const View<Char> segment = path.substr(at, end - at);
        if (segment.substr(1) == LITERAL(Char, "..")) {
            const size_t parent = LastSlash<Char>(folded);
            if (parent == npos) return std::nullopt;
            folded.resize(parent);
        } else if (segment.substr(1) != LITERAL(Char, ".")) {
            folded += segment;
        }
        at = end;
    }
    if (folded.size() == kDriveLength) folded += '\\';
    return folded;
}

template <typename Char>
String<Char> ApplyNameMask(View<Char> source, View<Char> mask) {
    String<Char> mapped;
    for (size_t at = 0; at < mask.size(); at += CharLength(mask, at)) {
        const size_t covered = mask[at] == '*' ? source.size() : SkipChars(source, 1);
        const bool keepsSource = mask[at] == '*' || mask[at] == '?';
        mapped += keepsSource ? source.substr(0, covered) : mask.substr(at, CharLength(mask, at));
        source.remove_prefix(covered);
    }
    return mapped;
}

template <typename Char>
String<Char> TargetFolder(const PathParts<Char>& target) {
    if (IsUncName(target.Folder)) return String<Char>(target.Folder);
    const String<Char> current = target.Drive.empty() ? GetCurDir<Char>() : GetDriveCurDir(target.Drive[0]);
    const String<Char> currentFolder = WithBackslash<Char>(current);
    const PathParts<Char> fallback = SplitPath<Char>(currentFolder);
    return String<Char>(target.Drive.empty() ? fallback.Drive : target.Drive)
        .append(target.Directory.empty() ? fallback.Directory : target.Directory);
}

bool IsAccessError(DWORD code) {
    constexpr DWORD kOthers[] = {ERROR_ACCESS_DENIED,  ERROR_CURRENT_DIRECTORY, ERROR_NETWORK_ACCESS_DENIED,
                                 ERROR_CANNOT_MAKE,    ERROR_FAIL_I24,          ERROR_DRIVE_LOCKED,
                                 ERROR_SEEK_ON_DEVICE, ERROR_NOT_LOCKED,        ERROR_LOCK_FAILED};
    return (code >= ERROR_WRITE_PROTECT && code <= ERROR_SHARING_BUFFER_EXCEEDED) || std::ranges::count(kOthers, code);
}

template <typename Char>
std::optional<String<Char>> SearchBareName(Text<Char> name) {
    if (GetAttributes(name)) return ExpandFullPath(name);

    const String<Char> directories = ReadEnvironment<Char>(LITERAL(Char, "PATH"));
    for (View<Char> rest = directories; !rest.empty();) {
        String<Char> path(rest.substr(0, FindChar(rest, ';')));
        rest.remove_prefix(std::min(path.size() + 1, rest.size()));
        if (path.empty()) continue;
        if (LastPathDelim<Char>(path) != path.size() - 1) path += '\\';
        path += name;
        if (FitsLimit(path, kMaxPath) && GetAttributes(path)) return path;
    }

    return SearchFile(name);
}

}  // namespace

template <typename Char>
bool IsDriveRoot(View<Char> path) {
    return path.size() == kRootLength && HasDrive(path) && IsSeparator(path.back());
}

template <typename Char>
View<Char> VolumeOf(View<Char> path) {
    return IsUncName(path) ? path.substr(0, EndOfShare(path)) : SplitPath(path).Drive;
}

template <typename Char>
PathParts<Char> SplitPath(View<Char> path) {
    PathParts<Char> parts;
    parts.Drive = path.substr(0, HasDrive(path) ? kDriveLength : 0);
    const View<Char> rest = path.substr(parts.Drive.size());
    parts.Directory = rest.substr(0, LastSlash(rest) + 1);
    parts.Name = rest.substr(parts.Directory.size());
    parts.Folder = path.substr(0, path.size() - parts.Name.size());
    const size_t dot = FindLastChar(parts.Name, '.');
    parts.Base = parts.Name.substr(0, dot);
    if (dot != npos) parts.Extension = parts.Name.substr(dot + 1);
    return parts;
}

template <typename Char>
String<Char> GetCurDir() {
    return QueryText<Char>([](Char* buffer, DWORD size) {
        return ForChar<Char>(GetCurrentDirectoryA, GetCurrentDirectoryW)(size, buffer);
    });
}

template <typename Char>
String<Char> GetDriveCurDir(Char letter) {
    String<Char> directory = GetCurDir<Char>();
    if (!HasDrive<Char>(directory) || ToUpper(directory[0]) != ToUpper(letter))
        directory = ReadEnvironment<Char>(DriveVariable(letter));
    return directory.empty() ? String<Char>{letter, ':'} : directory;
}

template <typename Char>
void PublishDriveDirectory() {
    const String<Char> directory = GetCurDir<Char>();
    if (!HasDrive<Char>(directory)) return;
    ForChar<Char>(SetEnvironmentVariableA, SetEnvironmentVariableW)(DriveVariable(directory[0]).c_str(),
                                                                    directory.c_str());
}

template <typename Char>
bool DriveExists(Char letter) {
    return ForChar<Char>(GetDriveTypeA, GetDriveTypeW)(DriveRoot(letter).c_str()) > DRIVE_NO_ROOT_DIR;
}

template <typename Char>
String<Char> ExpandFullPath(View<Char> name) {
    const String<Char> unchanged(name);
    if (name.empty() || IsUncName(name)) return unchanged;
    const String<Char> current = GetCurDir<Char>();
    if (!HasDrive(name) && IsUncName<Char>(current)) return JoinToUncDirectory<Char>(current, name);

    const Char letter = HasDrive(name) ? name[0] : current[0];
    if (ToUpper(letter) != ToUpper(current[0]) && !DriveExists(letter)) return unchanged;

    const View<Char> rest = name.substr(HasDrive(name) ? kDriveLength : 0);
    String<Char> path{letter, ':'};
    if (rest.empty() || !IsSeparator(rest[0])) {
        const String<Char> directory = GetDriveCurDir(letter);
        if (!HasDrive<Char>(directory)) return unchanged;
        path.append(directory, kDriveLength);
        if (!rest.empty() && directory.size() > kRootLength) path += '\\';
    }
    return FoldDots<Char>(path.append(rest)).value_or(unchanged);
}

template <typename Char>
String<Char> AppendAllFilesMask(View<Char> name) {
    String<Char> mask(name);
    if (HasWildcards(name)) return mask;
    if (LastChar(name) == ':' || LastChar(name) == '\\') return mask + LITERAL(Char, "*.*");
    return DirExists(name) ? mask + LITERAL(Char, "\\*.*") : mask;
}

template <typename Char>
String<Char> MapTargetName(View<Char> source, View<Char> mask) {
    const String<Char> completeMask = AppendAllFilesMask(mask);
    const PathParts<Char> from = SplitPath(source), to = SplitPath<Char>(completeMask);
    const String<Char> name = TargetFolder(to) + ApplyNameMask(from.Base, to.Base);
    const String<Char> extension = ApplyNameMask(from.Extension, to.Extension);
    return extension.empty() ? name : name + Char{'.'} + extension;
}

template <typename Char>
bool ExistsAsNamed(Text<Char> name) {
    return !name.empty() && (GetAttributes(name) || IsAccessError(GetLastError()));
}

template <typename Char>
bool ShowsAsMade(Text<Char> name, EntryKind kind) {
    const auto attributes = GetAttributes(name);
    if (!attributes) return IsAccessError(GetLastError());
    return ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == (kind == EntryKind::Directory);
}

template <typename Char>
std::optional<String<Char>> SearchFile(Text<Char> name, const Char* folders, const Char* extension) {
    if (!FitsLimit(name, kMaxPath)) return std::nullopt;
    // The room is counted in the answer's own units, bytes for an ANSI answer, so it grows as the answer needs.
    String<Char> found = QueryText<Char>([&](Char* buffer, DWORD size) {
        return ForChar<Char>(SearchPathA, SearchPathW)(folders, name.c_str(), extension, size, buffer, nullptr);
    });
    if (found.empty() || !FitsLimit(found, kMaxPath)) return std::nullopt;
    return found;
}

template <typename Char>
std::optional<String<Char>> FindFileOnPath(Text<Char> name) {
    if (Trim(name).empty()) return std::nullopt;
    if (SplitPath(name).Folder.empty()) {
        if (auto found = SearchBareName(name)) return found;
    }
    String<Char> path = ExpandFullPath(name);
    if (!ExistsAsNamed<Char>(path)) return std::nullopt;
    return path;
}

template <typename Char>
FileAvailability TestFileOnPath(Text<Char> name) {
    const auto path = FindFileOnPath(name);
    if (!path) return FileAvailability::Missing;
    if (OpenForReading(*path)) return FileAvailability::Readable;
    return GetLastError() == ERROR_SHARING_VIOLATION ? FileAvailability::InUse : FileAvailability::Missing;
}

template <typename Char>
bool DirExists(View<Char> name) {
    if (name.empty() || HasWildcards(name)) return false;
    if (LastChar(name) == '\\' && LastChar(name.substr(0, name.size() - 1)) == '\\') return false;

    const String<Char> expanded = ExpandFullPath(name);
    if (IsDriveRoot<Char>(expanded)) return DriveExists(expanded[0]);
    const String<Char> path(WithoutSeparator<Char>(expanded));
    if (path == LITERAL(Char, "..")) return GetCurDir<Char>().size() > kRootLength;

    const auto entry = FindEntry<Char>(path);
    if (entry && IsDirectory(*entry)) return true;
    // The root of a share has no entry of its own.
    return IsUncName<Char>(path) && FindEntry<Char>(path + LITERAL(Char, "\\*.*"));
}

template <typename Char>
bool CreateDirPath(View<Char> path) {
    if (path.empty() || !FitsLimit(path, kMaxPath) || IsSeparator(LastChar(path))) return false;

    size_t start = SplitPath(path).Drive.size();
    if (IsUncName(path)) {
        start = EndOfShare(path);
        if (start == npos) return false;
    }
    if (start == path.size()) return DirExists(path);
    if (IsSeparator(path[start])) ++start;

    while (start < path.size()) {
        const size_t end = EndOfComponent(path, start);
        if (end == start) return false;
        const String<Char> level(path.substr(0, end));
        if (!DirExists<Char>(level) && !(ForChar<Char>(CreateDirectoryA, CreateDirectoryW)(level.c_str(), nullptr) &&
                                         ShowsAsMade<Char>(level, EntryKind::Directory))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool FitsProfileFileName(Text<char> name) {
    if (!FitsLimit(name, kMaxPath)) return false;
    const bool isFull = IsUncName(name) || (HasDrive(name) && name.size() > 2 && IsSeparator(name[2]));
    if (!isFull) {
        char windows[MAX_PATH] = "";
        const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
        if (length == 0 || length >= MAX_PATH || SystemLength(windows) + 1 + SystemLength(name) > kMaxPath)
            return false;
    }
    return SplitPath(name).Folder.empty() || FitsLimit(ExpandFullPath(name), kMaxPath);
}

#define INSTANTIATE(Char)                                                                  \
    template bool IsDriveRoot(View<Char>);                                                 \
    template View<Char> VolumeOf(View<Char>);                                              \
    template PathParts<Char> SplitPath(View<Char>);                                        \
    template String<Char> GetCurDir<Char>();                                               \
    template String<Char> GetDriveCurDir(Char);                                            \
    template void PublishDriveDirectory<Char>();                                           \
    template bool DriveExists(Char);                                                       \
    template String<Char> ExpandFullPath(View<Char>);                                      \
    template String<Char> AppendAllFilesMask(View<Char>);                                  \
    template String<Char> MapTargetName(View<Char>, View<Char>);                           \
    template bool ExistsAsNamed(Text<Char>);                                               \
    template bool ShowsAsMade(Text<Char>, EntryKind);                                      \
    template std::optional<String<Char>> SearchFile(Text<Char>, const Char*, const Char*); \
    template std::optional<String<Char>> FindFileOnPath(Text<Char>);                       \
    template FileAvailability TestFileOnPath(Text<Char>);                                  \
    template bool DirExists(View<Char>);                                                   \
    template bool CreateDirPath(View<Char>);
INSTANTIATE(char)
INSTANTIATE(wchar_t)

}  // namespace zor
