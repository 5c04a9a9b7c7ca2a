// The sizes of files and of directory trees.
#include "files/sizes.h"

#include "base/directory_search.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/disks.h"
#include "files/file_list.h"
#include "files/messages.h"

namespace zor {
namespace {

constexpr int32_t kAsText = 1;

/// Only a directory entry tells the size of a file that is in use.
enum class SizeSource { OpenedFile, DirectoryEntry };

template <typename Char>
uint64_t SizeOrZero(Text<Char> path, SizeSource source) {
    if (source == SizeSource::OpenedFile) return GetFileSizeByName(path).value_or(0);
    const auto entry = FindEntry(path);
    return entry ? SizeOf(*entry) : 0;
}

template <typename Char, SizeSource Source>
Value DoFileSize(InterpreterContext& context, Text<Char> list, std::optional<int32_t> format) {
    uint64_t total = 0;
    const auto add = [&](const String<Char>& path) {
        total += SizeOrZero<Char>(path, Source);
        return true;
    };
    ForEachFileInList(context, list, add, {.SkipMissing = true});
    return ByteCountResult(context, total, format);
}

/// Every file counts with a whole number of units. The limit on a path's length also ends a loop of links.
template <typename Char>
uint64_t SumDirSize(const String<Char>& directory, uint64_t unit) {
    if (!FitsLimit(directory, kMaxPath)) return 0;
    const String<Char> folder = WithBackslash<Char>(directory);
    uint64_t total = 0;
    ForEachEntry<Char>(folder + LITERAL(Char, "*.*"), [&](const DirectoryEntry<Char>& entry) {
        if (!IsDirectory(entry)) {
            total += (SizeOf(entry) + unit - 1) / unit * unit;
        } else if (!IsDotEntry(entry)) {
            total += SumDirSize(folder + entry.cFileName, unit);
        }
    });
    return total;
}

Value DoDirSize(InterpreterContext& context, Text<char> directory, uint32_t flags, std::optional<int32_t> format) {
    constexpr uint32_t kWholeClusters = 1;
    if (!DirExists(directory)) return context.Fail(Error::DirSizeNotFound);

    const std::string path = HasDrive(directory) ? ExpandFullPath(directory) : directory.str();
    const uint64_t unit = flags & kWholeClusters ? std::max<uint64_t>(GetClusterSize(path), 1) : 1;
    // In UTF-16 the walk also enters directories whose names have no ANSI form.
    return SpaceResult(context, Platform.IsWinNT ? SumDirSize(ToWide(path), unit) : SumDirSize(path, unit), format);
}

}  // namespace

Value ByteCountResult(InterpreterContext& context, uint64_t bytes, std::optional<int32_t> format) {
    Value result(context);
    if (format == kAsText) {
        result.SetText(IntToText(static_cast<int64_t>(bytes)));
    } else {
        result.SetFloat(static_cast<double>(bytes));
        ValueToInteger(context, result);
    }
    return result;
}

Value SpaceResult(InterpreterContext& context, uint64_t bytes, std::optional<int32_t> format) {
    constexpr uint64_t kFirstFloat = 2147483645;
    if (format == kAsText || bytes < kFirstFloat) return ByteCountResult(context, bytes, format);
    Value result(context);
    result.SetFloat(static_cast<double>(bytes));
    return result;
}

BUILTIN(DirSize, Quiet(Bind<DoDirSize>));
BUILTIN(FileSize, Quiet(ByPlatform<TWINS(DoFileSize, SizeSource::OpenedFile)>));
BUILTIN(FileSizeEx, Quiet(ByPlatform<TWINS(DoFileSize, SizeSource::DirectoryEntry)>));

}  // namespace zor
