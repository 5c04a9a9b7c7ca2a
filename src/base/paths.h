// File names: taking them apart, completing them and looking them up. Nothing here cuts a name, since a
// cut name is another file's; whoever shows one to a script applies kMaxFileName.
#pragma once

#include <optional>

#include "base/system_limits.h"
#include "base/text.h"

namespace zor {

/// The longest file name that scripts can work with.
constexpr size_t kMaxFileName = 279;

template <typename Char>
constexpr bool IsSeparator(Char c) {
    return c == '\\' || c == '/';
}

template <typename Char>
bool HasDrive(View<Char> path) {
    return path.size() >= 2 && path[1] == ':';
}

template <typename Char>
bool IsUncName(View<Char> path) {
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

/// A letter, a colon and a separator.
template <typename Char>
bool IsDriveRoot(View<Char> path);

/// The "C:" or the "\\server\share" that a full path begins with.
template <typename Char>
View<Char> VolumeOf(View<Char> path);

template <typename Char>
bool HasWildcards(View<Char> name) {
    return FindChar(name, '*') != npos || FindChar(name, '?') != npos;
}

/// The path with a closing backslash. An empty path stays empty.
template <typename Char>
String<Char> WithBackslash(View<Char> path) {
    String<Char> result(path);
    if (!path.empty() && LastChar(path) != '\\') result += '\\';
    return result;
}

/// The path less one closing separator, if it has one.
template <typename Char>
View<Char> WithoutSeparator(View<Char> path) {
    return IsSeparator(LastChar(path)) ? path.substr(0, path.size() - 1) : path;
}

/// Views into a path such as C:\dir\name.ext.
template <typename Char>
struct PathParts {
    View<Char> Drive;      // C:
    View<Char> Directory;  // \dir\ with both separators
    View<Char> Base;       // name
    View<Char> Extension;  // ext
    View<Char> Folder;     // the drive and the directory
    View<Char> Name;       // all that follows them
};

template <typename Char>
PathParts<Char> SplitPath(View<Char> path);

/// The process's current directory; empty when it cannot be read.
template <typename Char>
String<Char> GetCurDir();

/// The current directory of any drive; just "D:" when none is known.
template <typename Char>
String<Char> GetDriveCurDir(Char letter);

/// Notes the current directory as that of its drive, where names such as "C:file" start from.
template <typename Char>
void PublishDriveDirectory();

/// "D:\", in upper case.
template <typename Char>
String<Char> DriveRoot(Char letter) {
    return {ToUpper(letter), ':', '\\'};
}

template <typename Char>
bool DriveExists(Char letter);

/// The full path with "." and ".." folded. A name that cannot be expanded comes back as it is.
template <typename Char>
String<Char> ExpandFullPath(View<Char> name);

/// Turns the name of a directory into the mask of all its files, and leaves any other name alone.
template <typename Char>
String<Char> AppendAllFilesMask(View<Char> name);

/// The name that `source` gets when it is copied to `mask`: '?' keeps a character and '*' the rest. A mask
/// that names a directory stands for all the files in it.
template <typename Char>
String<Char> MapTargetName(View<Char> source, View<Char> mask);

/// The full path that the system's search finds for a name, in `folders` or else in its usual order, with the
/// extension added to a name that has none. Nothing when the name or the path is longer than the system takes.
template <typename Char>
std::optional<String<Char>> SearchFile(Text<Char> name, const Char* folders = nullptr, const Char* extension = nullptr);

/// The path of a file or directory that exists as named or, for a bare name, on the search path.
template <typename Char>
std::optional<String<Char>> FindFileOnPath(Text<Char> name);

template <typename Char>
bool FileExists(Text<Char> name) {
    return FindFileOnPath(name).has_value();
}

/// Like FileExists, but a bare name is not searched for. What cannot be examined for lack of access exists.
template <typename Char>
bool ExistsAsNamed(Text<Char> name);

enum class EntryKind { File, Directory };

/// Whether a name that the system has just reported as made or entered shows as an entry of that kind. Under Wine
/// the answer can be success with nothing made, for a device's name, a folder that is not there or a read-only disk.
/// What cannot be examined for lack of access counts as made.
template <typename Char>
bool ShowsAsMade(Text<Char> name, EntryKind kind);

enum class FileAvailability { Missing, Readable, InUse };

/// FindFileOnPath with the open test: a file that cannot be read, unless it is only in use, is missing.
template <typename Char>
FileAvailability TestFileOnPath(Text<Char> name);

template <typename Char>
bool DirExists(View<Char> name);

/// Creates every missing level of a path that does not end in a separator.
template <typename Char>
bool CreateDirPath(View<Char> path);

// The system's INI file functions read and write memory that is not theirs when handed more than they take.

/// A section, key, value or default that they can take: they turn each into a counted UTF-16 string.
inline bool FitsProfileText(std::string_view text) {
    return FitsLimit(text, kMaxLongText);
}

/// An INI file's name that they can take. They complete it in a buffer of MAX_PATH characters: a bare name lies
/// in the Windows directory, and other names that are not full paths are taken from the Windows directory by some
/// systems and from the current one by others.
bool FitsProfileFileName(Text<char> name);

}  // namespace zor
