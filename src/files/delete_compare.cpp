// FileDelete and FileCompare.
#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/file_list.h"
#include "files/file_times.h"
#include "files/messages.h"

namespace zor {
namespace {

template <typename Char>
bool DoFileDelete(InterpreterContext& context, Text<Char> list) {
    const auto deleteOne = [&](const String<Char>& path) -> bool {
        if (FitsLimit(path, kMaxFileName) && ForChar<Char>(DeleteFileA, DeleteFileW)(path.c_str())) return true;
        return context.Fail(ExistsAsNamed<Char>(path) ? Error::FileNotDeleted : Error::DeleteFileNotFound);
    };
    ForEachFileInList(context, list, deleteOne, {.SkipMissing = true});
    return !context.Failed();
}

/// FileCompare's answers. They are negative when the first file is the older or the missing one.
enum Difference : int32_t { kIdentical, kOtherContent, kOtherSize, kOneMissing, kBothMissing };

Difference CompareContents(InterpreterContext& context, HANDLE first, HANDLE second) {
    if (GetFileSizeByHandle(first) != GetFileSizeByHandle(second)) return kOtherSize;

    constexpr size_t kBlockSize = 64 << 10;
    std::vector<char> firstBlock(kBlockSize), secondBlock(kBlockSize);
    for (;;) {
        const auto firstRead = ReadFileBytes(first, firstBlock.data(), kBlockSize);
        if (!firstRead) return context.Fail(Error::CompareFirstUnreadable);
        const auto secondRead = ReadFileBytes(second, secondBlock.data(), kBlockSize);
        if (!secondRead) return context.Fail(Error::CompareSecondUnreadable);

        if (std::string_view(firstBlock.data(), *firstRead) != std::string_view(secondBlock.data(), *secondRead))
            return kOtherContent;
        if (*firstRead == 0) return kIdentical;
    }
}

template <typename Char>
int32_t DoFileCompare(InterpreterContext& context, Text<Char> firstName, Text<Char> secondName) {
    if (!ExistsAsNamed(firstName)) return ExistsAsNamed(secondName) ? -kOneMissing : kBothMissing;
    if (!ExistsAsNamed(secondName)) return kOneMissing;

    const OwnedHandle first = OpenForReading(firstName), second = OpenForReading(secondName);
    if (!first) return context.Fail(Error::CompareFirstUnreadable);
    if (!second) return context.Fail(Error::CompareSecondUnreadable);
    const Difference difference = CompareContents(context, first.get(), second.get());
    return CompareFileTimes(firstName, secondName) == FileAge::SourceNewer ? difference : -difference;
}

}  // namespace

BUILTIN(FileCompare, Quiet(ByUnicodeOnNT<TWINS(DoFileCompare)>));
BUILTIN(FileDelete, Quiet(ByPlatform<TWINS(DoFileDelete)>));

}  // namespace zor
