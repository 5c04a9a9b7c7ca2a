#include "files/file_list.h"

#include "base/directory_search.h"
#include "base/paths.h"
#include "files/messages.h"
#include "library/wildcard.h"

namespace zor {
namespace {

enum MaskMatchMode { kOwnTest, kNoTest, kShellTest };

template <typename Char>
auto* ShellMatcher() {
    static auto* const matcher = SystemFunction<BOOL WINAPI(const Char*, const Char*)>(
        "SHLWAPI.DLL", ForChar<Char>("PathMatchSpecA", "PathMatchSpecW"));
    return matcher;
}

/// An empty text passes any pattern.
template <typename Char>
bool MatchesWhole(View<Char> text, View<Char> pattern) {
    return MatchWildcard<Char>(text, pattern) == text.size();
}

template <typename Char>
bool ForEachWildcardMatch(InterpreterContext& context, const String<Char>& mask, const FileListCallback<Char>& callback,
                          FileListOptions options) {
    if (options.RefuseWildcards) return context.Fail(Error::WildcardsNotAllowed);

    // Collected first, so that a file which the callback creates or renames is not found again.
    std::vector<String<Char>> names;
    const bool found = ForEachEntry<Char>(mask, [&](const DirectoryEntry<Char>& entry) {
        if (!IsDirectory(entry) && MatchFileSpec<Char>(context, entry.cFileName, mask))
            names.emplace_back(entry.cFileName);
    });
    if (!found && !options.SkipMissing) return context.Fail(Error::NoFileMatches);

    const String<Char> folder(SplitPath<Char>(mask).Folder);
    return std::ranges::all_of(names,
                               [&](const String<Char>& name) { return callback(ExpandFullPath<Char>(folder + name)); });
}

template <typename Char>
bool VisitName(View<Char> name, const FileListCallback<Char>& callback, FileListOptions options) {
    const String<Char> path = ExpandFullPath(name);
    // The system calls a name that is too long for it missing, though the file may well be there.
    if (options.SkipMissing && FitsLimit(path, kMaxFileName) && !ExistsAsNamed<Char>(path)) return true;
    return callback(path);
}

}  // namespace

template <typename Char>
std::vector<View<Char>> SplitFileList(const InterpreterContext& context, View<Char> list) {
    const Char delimiter = FileListDelimiterOf<Char>(context);
    std::vector<View<Char>> items;
    for (size_t start = 0, at = 0; at <= list.size(); at += CharLength(list, at)) {
        if (at < list.size() && list[at] != delimiter && list[at] != '\t' && list[at] != '|') continue;
        if (at > start) items.push_back(list.substr(start, at - start));
        start = at + CharLength(list, at);
    }
    return items;
}

template <typename Char>
bool IsMatchAllMask(View<Char> mask) {
    const View<Char> name = SplitPath(mask).Name;
    return name == LITERAL(Char, "*") || name == LITERAL(Char, "*.*");
}

template <typename Char>
bool MatchFileSpec(const InterpreterContext& context, Text<Char> name, Text<Char> mask) {
    const int32_t mode = context.Settings.MaskMatchMode;
    if (mode == kNoTest || IsMatchAllMask(mask)) return true;

    const PathParts<Char> found = SplitPath(name), wanted = SplitPath(mask);
    if (mode == kShellTest && ShellMatcher<Char>())
        return ShellMatcher<Char>()(name.c_str(), mask.c_str() + wanted.Folder.size());
    return !HasWildcards(mask) ||
           (MatchesWhole(found.Base, wanted.Base) && MatchesWhole(found.Extension, wanted.Extension));
}

template <typename Char>
bool ForEachFileInList(InterpreterContext& context, View<Char> list,
                       const std::type_identity_t<FileListCallback<Char>>& callback, FileListOptions options) {
    const std::vector<View<Char>> items = SplitFileList(context, list);
    return !items.empty() && std::ranges::all_of(items, [&](View<Char> item) -> bool {
        if (!FitsLimit(item, kMaxFileName)) return context.Fail(Error::UnrecognizedItem);
        return HasWildcards(item) ? ForEachWildcardMatch(context, String<Char>(item), callback, options)
                                  : VisitName(item, callback, options);
    });
}

#define INSTANTIATE(Char)                                                                                 \
    template std::vector<View<Char>> SplitFileList(const InterpreterContext&, View<Char>);                \
    template bool IsMatchAllMask(View<Char>);                                                             \
    template bool MatchFileSpec(const InterpreterContext&, Text<Char>, Text<Char>);                       \
    template bool ForEachFileInList<Char>(InterpreterContext&, View<Char>, const FileListCallback<Char>&, \
                                          FileListOptions);
INSTANTIATE(char)
INSTANTIATE(wchar_t)

}  // namespace zor
