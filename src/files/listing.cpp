// The files or directories that masks match, as a list of names or as an array of their details.
#include "base/directory_search.h"
#include "base/paths.h"
#include "engine/array.h"
#include "engine/builtin.h"
#include "engine/services.h"
#include "files/attributes.h"
#include "files/file_list.h"
#include "files/file_times.h"
#include "files/messages.h"

namespace zor {
namespace {

enum class Listed { Files, Directories };
enum class Naming { Bare, FullPath };

struct ListedEntry {
    std::wstring Name;
    uint64_t Size;
    FILETIME LastWrite, LastAccess, Creation;
    DWORD Attributes;
};

template <typename Entry>
bool IsListed(const InterpreterContext& context, const Entry& entry, Listed what) {
    constexpr DWORD kUnseen = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (IsDirectory(entry) != (what == Listed::Directories) || IsDotEntry(entry)) return false;
    return context.Settings.ListHiddenFiles || !(entry.dwFileAttributes & kUnseen);
}

template <typename Char>
String<Char> FullFolderOf(View<Char> mask) {
    const View<Char> folder = SplitPath(mask).Folder;
    return WithBackslash<Char>(folder.empty() ? GetCurDir<Char>() : ExpandFullPath(folder));
}

template <typename Char>
std::vector<ListedEntry> ListEntries(InterpreterContext& context, View<Char> masks, Listed what, Naming naming) try {
    std::vector<ListedEntry> entries;
    for (const View<Char> item : SplitFileList(context, masks)) {
        const String<Char> mask(item);
        const String<Char> prefix = naming == Naming::FullPath ? FullFolderOf(item) : String<Char>();
        ForEachEntry<Char>(mask, [&](const DirectoryEntry<Char>& entry) {
            if (!IsListed(context, entry, what) || !MatchFileSpec<Char>(context, entry.cFileName, mask)) return;
            entries.push_back({Convert<wchar_t, Char>(prefix + entry.cFileName, context.Settings.ContextCodePage),
                               SizeOf(entry), entry.ftLastWriteTime, entry.ftLastAccessTime, entry.ftCreationTime,
                               entry.dwFileAttributes});
        });
    }
    return entries;
} catch (const std::bad_alloc&) {
    return context.Fail(Error::ListingOutOfMemory);
}

/// An empty mask stands for whatever the host's user has selected.
std::wstring AskHostForSelection(InterpreterContext& context, Listed what, Naming naming) {
    const auto function = FindHostKeyword(context, naming == Naming::FullPath ? "itemizenull2" : "itemizenull");
    if (!function) return {};

    Value answer(context);
    CallExtenderFunction(context, *function, answer, {what == Listed::Files ? "0" : "1", "", "", "", ""});
    if (context.Failed()) return {};
    if (!ValueToUnicode(context, answer)) context.ClearError();
    return answer.AsText<wchar_t>().str();
}

template <typename Char, Listed What, Naming How>
std::wstring DoFileItemize(InterpreterContext& context, Text<Char> masks) {
    if (masks.empty()) return AskHostForSelection(context, What, How);

    std::wstring list;
    for (const ListedEntry& entry : ListEntries(context, masks, What, How)) {
        if (!list.empty()) list += context.Settings.FileListDelimiterW;
        list += entry.Name;
    }
    return list;
}

enum InfoFlag : uint32_t { kLargeSizesAsText = 1, kFullPaths = 2 };
enum InfoColumn { kName, kSize, kLastWrite, kLastAccess, kCreation, kLetters, kAttributeBits, kColumns };

bool StoreSize(InterpreterContext& context, ArrayElement& cell, uint64_t size, uint32_t flags) {
    if (size <= INT32_MAX) {
        InitValue(cell, static_cast<int32_t>(size));
    } else if (flags & kLargeSizesAsText) {
        return SetStringValue<char>(context, cell, IntToText(static_cast<int64_t>(size)));
    } else {
        InitValue(cell);
        cell.Flags = kFloat;
        cell.Float = static_cast<double>(size);
    }
    return true;
}

bool FillRow(InterpreterContext& context, std::span<ArrayElement> row, const ListedEntry& entry, uint32_t flags) {
    const auto storeTime = [&](InfoColumn column, FILETIME time) {
        return SetStringValue<char>(context, row[column], FormatFileTimeYmdHms(context, time));
    };
    InitValue(row[kAttributeBits], static_cast<int32_t>(entry.Attributes));
    return SetStringValue<wchar_t>(context, row[kName], entry.Name) &&
           StoreSize(context, row[kSize], entry.Size, flags) && storeTime(kLastWrite, entry.LastWrite) &&
           storeTime(kLastAccess, entry.LastAccess) && storeTime(kCreation, entry.Creation) &&
           SetStringValue<char>(context, row[kLetters], AttributeLetters(entry.Attributes));
}

template <typename Char, Listed What>
Value DoFileInfoToArray(InterpreterContext& context, Text<Char> masks, std::optional<uint32_t> givenFlags) {
    const uint32_t flags = givenFlags.value_or(0);
    const auto entries = ListEntries(context, masks, What, flags & kFullPaths ? Naming::FullPath : Naming::Bare);
    const auto count = static_cast<int32_t>(entries.size());
    Value result(context);
    const MyArray* const array = context.Failed() ? nullptr : CreateArray(context, result, {count + 1, kColumns});
    if (!array) return result;

    const auto row = [&](size_t number) { return array->Elements().subspan(number * kColumns, kColumns); };
    uint64_t total = 0;
    for (size_t index = 0; index < entries.size(); ++index) {
        if (!FillRow(context, row(index + 1), entries[index], flags)) return result;
        total += entries[index].Size;
    }
    for (ArrayElement& cell : row(0)) InitValue(cell);
    InitValue(row(0)[kName], count);
    StoreSize(context, row(0)[kSize], total, flags);
    return result;
}

}  // namespace

BUILTIN(DirInfoToArray, Quiet(ByPlatform<TWINS(DoFileInfoToArray, Listed::Directories)>));
BUILTIN(DirItemize, ByPlatform<TWINS(DoFileItemize, Listed::Directories, Naming::Bare)>);
BUILTIN(FileInfoToArray, Quiet(ByPlatform<TWINS(DoFileInfoToArray, Listed::Files)>));
BUILTIN(FileItemize, ByPlatform<TWINS(DoFileItemize, Listed::Files, Naming::Bare)>);
BUILTIN(FileItemPath, ByPlatform<TWINS(DoFileItemize, Listed::Files, Naming::FullPath)>);

}  // namespace zor
