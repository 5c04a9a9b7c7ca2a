// Changing, making, removing and renaming directories.
#include "files/directories.h"

#include "engine/builtin.h"
#include "engine/errors.h"
#include "files/file_list.h"
#include "files/messages.h"
#include "files/transfer.h"

namespace zor {
namespace {

/// Wine also enters a device's name, as a current directory in which no name is found. Read in UTF-16 where the
/// system has it so, since the directory's name may have no ANSI form.
bool IsCurrentDirectoryShown() {
    if (Platform.IsWinNT) return ShowsAsMade<wchar_t>(GetCurDir<wchar_t>(), EntryKind::Directory);
    return ShowsAsMade<char>(GetCurDir<char>(), EntryKind::Directory);
}

/// The system keeps the current directory in MAX_PATH characters.
template <typename Char>
bool EnterDirectory(Text<Char> path) {
    if (!FitsLimit(path, kMaxPath)) return false;
    if (!ForChar<Char>(SetCurrentDirectoryA, SetCurrentDirectoryW)(path.c_str()) || !IsCurrentDirectoryShown())
        return false;
    PublishDriveDirectory<Char>();
    return true;
}

/// Makes the path's drive current, if it names one.
template <typename Char>
bool EnterDriveOf(InterpreterContext& context, View<Char> path) {
    return !HasDrive(path) || DoLogDisk(context, static_cast<std::make_unsigned_t<Char>>(path[0]));
}

template <typename Char>
bool IsRoot(View<Char> path) {
    const PathParts<Char> parts = SplitPath(path);
    return parts.Directory.size() == 1 && parts.Name.empty();
}

/// The path without a closing separator, unless that is what makes it a root.
template <typename Char>
String<Char> DirectoryName(View<Char> path) {
    return String<Char>(IsRoot(path) ? path : WithoutSeparator(path));
}

template <typename Char>
bool DoDirChange(InterpreterContext& context, Text<Char> path) {
    KeepCurrentDirectory onFailure;
    if (!EnterDriveOf(context, path)) return false;
    if (!EnterDirectory<Char>(DirectoryName(path))) return context.Fail(Error::DirNotChanged);
    onFailure.Dismiss();
    return true;
}

bool DoLogDiskByName(InterpreterContext& context, Text<char> drive) {
    return DoLogDisk(context, static_cast<uint8_t>(*drive.c_str()));
}

bool DoDirExist(Text<char> name) {
    return DirExists(name);
}

std::string DoDirGet() {
    return WithBackslash<char>(GetCurDir<char>());
}

std::string DoDirHome(InterpreterContext& context) {
    char program[kMaxTextLength + 1] = "";
    GetModuleFileNameA(context.Host.Module, program, kMaxTextLength);
    return std::string(SplitPath<char>(program).Folder);
}

bool MakeDirectory(InterpreterContext& context, std::string_view path) {
    const KeepCurrentDirectory afterwards;
    if (!EnterDriveOf(context, path)) return false;
    if (!IsRoot(path) && !CreateDirPath(WithoutSeparator(path))) return context.Fail(Error::DirNotCreated);
    return true;
}

bool RemoveEmptyDirectory(InterpreterContext& context, std::string_view path) {
    const KeepCurrentDirectory afterwards;
    if (!EnterDriveOf(context, path)) return false;
    if (!FitsLimit(path, kMaxFileName) || !RemoveDirectoryA(DirectoryName(path).c_str()))
        return context.Fail(Error::DirNotRemoved);
    return true;
}

bool DoDirMake(InterpreterContext& context, Text<char> list) {
    return ForEachFileInList(context, list, std::bind_front(MakeDirectory, std::ref(context)),
                             {.RefuseWildcards = true});
}

bool DoDirRemove(InterpreterContext& context, Text<char> list) {
    return ForEachFileInList(context, list, std::bind_front(RemoveEmptyDirectory, std::ref(context)),
                             {.SkipMissing = true, .RefuseWildcards = true});
}

bool DoDirRename(InterpreterContext& context, Text<char> from, Text<char> to) {
    if (HasDrive(to) && !HasDrive(from)) return context.Fail(Error::DirRenameBadTarget);
    if (HasDrive(to) && ToUpper(from[0]) != ToUpper(to[0])) return context.Fail(Error::DirRenameFailed);
    if (FindChar(from, '\t') != npos) return context.Fail(Error::DirRenameBadSource);
    if (FindChar(to, '\t') != npos) return context.Fail(Error::DirRenameBadTarget);

    // A new name without a drive is one on the old name's drive. A file is taken too, also to another volume
    // mounted within that drive, which the system's own move copies without looking whether the copy is there.
    const KeepCurrentDirectory afterwards;
    if (!EnterDriveOf(context, from)) return false;
    if (!FitsLimit(from, kMaxPath) || !FitsLimit(to, kMaxPath) || !RenameFile(from, to))
        return context.Fail(Error::DirRenameFailed);
    return true;
}

}  // namespace

bool ChangeDir(InterpreterContext& context, Text<char> path) {
    return DoDirChange(context, path);
}

bool ChangeDir(InterpreterContext& context, Text<wchar_t> path) {
    return DoDirChange(context, path);
}

bool DoLogDisk(InterpreterContext& context, wchar_t letter) {
    if (letter >= 'a' && letter <= 'z') letter += 'A' - 'a';
    if (letter < 'A' || letter > 'Z') return context.Fail(Error::IllegalDrive);

    const char drive[] = {static_cast<char>(letter), ':', 0};
    if (SetCurrentDirectoryA(drive)) return true;
    RecordApiError(context, GetLastError(), "SetCurrentDirectory");
    return context.Fail(Error::DriveNotOnline);
}

// The directory is kept in UTF-16 where the system has it so, since its name may have no ANSI form.
KeepCurrentDirectory::KeepCurrentDirectory()
    : directory_(Platform.IsWinNT ? GetCurDir<wchar_t>() : ToWide(GetCurDir<char>())) {}

KeepCurrentDirectory::~KeepCurrentDirectory() {
    if (directory_.empty()) return;
    if (Platform.IsWinNT) {
        EnterDirectory<wchar_t>(directory_);
    } else {
        EnterDirectory<char>(ToAnsi(directory_));
    }
}

BUILTIN(DirChange, Quiet(Bind<DoDirChange<char>>));
BUILTIN(DirExist, Quiet(Bind<DoDirExist>));
BUILTIN(DirGet, Quiet(Bind<DoDirGet>));
BUILTIN(DirHome, Quiet(Bind<DoDirHome>));
BUILTIN(DirMake, Quiet(Bind<DoDirMake>));
BUILTIN(DirRemove, Quiet(Bind<DoDirRemove>));
BUILTIN(DirRename, Quiet(Bind<DoDirRename>));
BUILTIN(LogDisk, Quiet(Bind<DoLogDiskByName>));

}  // namespace zor
