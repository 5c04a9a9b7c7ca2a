// File lists: names and masks separated by TAB, '|' or the script's own list delimiter.
#pragma once

#include "engine/context.h"

namespace zor {

template <typename Char>
Char FileListDelimiterOf(const InterpreterContext& context) {
    return ForChar<Char>(context.Settings.FileListDelimiter, context.Settings.FileListDelimiterW);
}

/// The items of a list, none of them empty.
template <typename Char>
std::vector<View<Char>> SplitFileList(const InterpreterContext& context, View<Char> list);

/// True for "*" and "*.*", in any directory.
template <typename Char>
bool IsMatchAllMask(View<Char> mask);

/// Whether a name that the system's search found for `mask` also passes the test that IntControl 91
/// chooses. The system alone would match short names too. Covers match-all masks and the mode without a test.
template <typename Char>
bool MatchFileSpec(const InterpreterContext& context, Text<Char> name, Text<Char> mask);

/// Gets a full path, and answers false, with its error stored, to stop the list. The path is never cut:
/// a callback that changes files refuses one that is longer than kMaxFileName.
template <typename Char>
using FileListCallback = std::function<bool(const String<Char>& path)>;

struct FileListOptions {
    /// A name or a mask that finds nothing is passed over. Otherwise the name goes to the callback, and the
    /// mask is an error.
    bool SkipMissing = false;
    bool RefuseWildcards = false;
};

/// Calls back for each name, and each file that a mask matches. False for an empty list or after an error.
template <typename Char>
bool ForEachFileInList(InterpreterContext& context, View<Char> list,
                       const std::type_identity_t<FileListCallback<Char>>& callback, FileListOptions options = {});

}  // namespace zor
