// The built-ins that take a file list to a target mask.
#include "files/copy_move.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "engine/services.h"
#include "files/attributes.h"
#include "files/disks.h"
#include "files/file_list.h"
#include "files/messages.h"
#include "files/replace_dialog.h"
#include "files/transfer.h"

namespace zor {
namespace {

enum class Operation { Copy, Move, Append };

struct OperationErrors {
    MessageId SourceMissing, NoSpace, Failed;
};

constexpr OperationErrors ErrorsOf(Operation operation) {
    if (operation == Operation::Copy) return {Error::CopySourceMissing, Error::NoSpaceForCopy, Error::FileCopyFailed};
    if (operation == Operation::Move) return {Error::MoveSourceMissing, Error::NoSpaceForMove, Error::FileMoveFailed};
    return {Error::AppendSourceMissing, Error::NoSpaceForAppend, Error::AppendTargetNotOpened};
}

/// Calls back with each file of the list and the name that the target gives it.
template <typename Char, typename Callback>
bool ForEachSourceAndTarget(InterpreterContext& context, Text<Char> list, Text<Char> target, Callback callback) {
    const String<Char> mask = AppendAllFilesMask(target);
    return ForEachFileInList(context, list, [&](const String<Char>& source) {
        return callback(Text<Char>(source), Text<Char>(MapTargetName<Char>(source, mask)));
    });
}

template <typename Char>
bool AreUsableNames(View<Char> source, View<Char> target) {
    return FitsLimit(source, kMaxFileName) && FitsLimit(target, kMaxFileName);
}

template <typename Char>
bool CheckTargetFreeSpace(Operation operation, Text<Char> source, Text<Char> target) {
    const String<Char> fullTarget = ExpandFullPath(target);
    const View<Char> volume = VolumeOf<Char>(fullTarget);
    if (operation == Operation::Move && EqualNoCase(VolumeOf(source), volume)) return true;

    const uint64_t size = GetFileSizeByName(source).value_or(0);
    // A copy may be written over the old target where only its room makes it fit. A move to another volume keeps
    // the old target until its copy is whole, and an append keeps it all the same, so neither frees its room.
    const uint64_t freed = operation == Operation::Copy ? GetFileSizeByName(target).value_or(0) : 0;
    // A quota can leave one folder of a share less room than its root.
    const View<Char> root = IsUncName(volume) ? SplitPath<Char>(fullTarget).Folder : volume;
    return size <= freed || HasDiskFreeSpace<Char>(WithBackslash(root), size - freed);
}

/// True also when the user keeps the old target.
template <typename Char>
bool TransferOneFile(InterpreterContext& context, Operation operation, ReplaceMode& mode, Text<Char> source,
                     Text<Char> target) {
    const OperationErrors errors = ErrorsOf(operation);
    if (!ExistsAsNamed(source)) return context.Fail(errors.SourceMissing);
    if (!AreUsableNames(source, target)) return context.Fail(errors.Failed);

    const ReplaceDecision decision = ConfirmFileReplace(context, mode, source, target);
    if (decision == ReplaceDecision::Cancel) return context.Fail(Error::Cancelled);
    if (decision == ReplaceDecision::SourceMissing) return context.Fail(errors.SourceMissing);
    if (!CheckTargetFreeSpace(operation, source, target)) return context.Fail(errors.NoSpace);
    if (decision == ReplaceDecision::Keep) return true;

    if (operation == Operation::Append) return AppendFile(context, source, target);
    if (operation == Operation::Copy ? CopyReplacing(context, source, target) : MoveReplacing(source, target))
        return true;
    return context.Fail(errors.Failed);
}

template <typename Char, Operation Kind>
bool DoFileCopyMove(InterpreterContext& context, Text<Char> list, Text<Char> mask, bool warn,
                    std::optional<Text<char>> attributeLetters) {
    constexpr size_t kMostLetters = 8;
    if (warn && context.Settings.LogMode) return context.Fail(Error::WarningInLogMode);

    const std::string_view letters = attributeLetters.value_or("").substr(0, kMostLetters);
    ReplaceMode mode = warn ? ReplaceMode::Ask : ReplaceMode::OverwriteAll;
    ForEachSourceAndTarget(context, list, mask, [&](Text<Char> source, Text<Char> target) {
        if (!TransferOneFile(context, Kind, mode, source, target)) return false;
        // A target that was kept gets the letters too, and a failure to set them is not reported.
        if (!letters.empty()) ApplyAttrString(target, letters);
        return true;
    });
    return !context.Failed();
}

template <typename Char>
bool DoFileAppend(InterpreterContext& context, Text<Char> list, Text<Char> mask) {
    return DoFileCopyMove<Char, Operation::Append>(context, list, mask, false, std::nullopt);
}

template <typename Char>
bool DoFileRename(InterpreterContext& context, Text<Char> list, Text<Char> mask) {
    ForEachSourceAndTarget(context, list, mask, [&](Text<Char> source, Text<Char> target) -> bool {
        if (AreUsableNames(source, target) && RenameFile(source, target)) return true;
        return context.Fail(Error::FileRenameFailed);
    });
    return !context.Failed();
}

bool ShowName(InterpreterContext& context, Text<char> name, Text<char> caption) {
    MessageBoxOrLog(context, context.Host.HostWindow, name, caption, MB_SETFOREGROUND);
    return true;
}

bool DoFileNameEval1(InterpreterContext& context, Text<char> list) {
    return ForEachFileInList(context, list,
                             [&](const std::string& path) { return ShowName(context, path, "FileNameEval1"); });
}

const char* CaptionFor(ReplaceDecision decision) {
    switch (decision) {
        case ReplaceDecision::Replace: return "FileNameEval2 File OverWritten";
        case ReplaceDecision::Keep: return "FileNameEval2 File Untouched";
        case ReplaceDecision::SourceMissing: return "FileNameEval2 Source does not exist";
        default: return "FileNameEval2 User Selected Cancel";
    }
}

bool DoFileNameEval2(InterpreterContext& context, Text<char> list, Text<char> mask) {
    ReplaceMode mode = ReplaceMode::Ask;
    return ForEachSourceAndTarget(context, list, mask, [&](Text<char> source, Text<char> target) {
        return ShowName(context, target, CaptionFor(ConfirmFileReplace(context, mode, source, target)));
    });
}

}  // namespace

bool HasRoomForCopy(Text<char> source, Text<char> target) {
    return CheckTargetFreeSpace(Operation::Copy, source, target);
}

BUILTIN(FileAppend, Quiet(ByPlatform<TWINS(DoFileAppend)>));
BUILTIN(FileCopy, ByPlatform<TWINS(DoFileCopyMove, Operation::Copy)>);
BUILTIN(FileCopyAttr, ByPlatform<TWINS(DoFileCopyMove, Operation::Copy)>);
BUILTIN(FileMove, ByPlatform<TWINS(DoFileCopyMove, Operation::Move)>);
BUILTIN(FileMoveAttr, ByPlatform<TWINS(DoFileCopyMove, Operation::Move)>);
BUILTIN(FileNameEval1, Bind<DoFileNameEval1>);
BUILTIN(FileNameEval2, Bind<DoFileNameEval2>);
BUILTIN(FileRename, Quiet(ByPlatform<TWINS(DoFileRename)>));

}  // namespace zor
