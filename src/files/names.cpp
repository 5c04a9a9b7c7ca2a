// The built-ins that take a file's name apart, complete it or look it up.
#include "files/names.h"

#include "base/directory_search.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/messages.h"

namespace zor {
namespace {

/// The parts of a path, as long as scripts get them.
template <typename Char>
PathParts<Char> SplitForScript(View<Char> path) {
    constexpr size_t kLongestPart = 255;
    PathParts<Char> parts = SplitPath(path);
    for (View<Char>* part : {&parts.Directory, &parts.Base, &parts.Extension}) *part = Cut(*part, kLongestPart);
    return parts;
}

template <typename Char>
String<Char> DoFileBaseName(Text<Char> path, std::optional<bool> alwaysDot) {
    const PathParts<Char> parts = SplitForScript(path);
    String<Char> name(parts.Base);
    if (!parts.Extension.empty() || alwaysDot == true) name += '.';
    return name.append(parts.Extension);
}

template <typename Char>
View<Char> DoFileExtension(Text<Char> path) {
    return SplitForScript(path).Extension;
}

template <typename Char>
String<Char> DoFilePath(Text<Char> path) {
    const PathParts<Char> parts = SplitForScript(path);
    return String<Char>(parts.Drive).append(parts.Directory);
}

template <typename Char>
View<Char> DoFileRoot(Text<Char> path) {
    return SplitForScript(path).Base;
}

template <typename Char>
String<Char> DoFileFullName(Text<Char> name) {
    return String<Char>(Cut<Char>(ExpandFullPath(Cut(name, kMaxFileName)), kMaxFileName));
}

template <typename Char>
String<Char> DoFileMapName(InterpreterContext& context, Text<Char> name, Text<Char> mask) {
    String<Char> mapped = MapTargetName(name, mask);
    if (mapped.size() > kMaxFileName) return context.Fail(Error::NameNotMappable);
    return mapped;
}

template <typename Char>
String<Char> DoFileLocate(Text<Char> name) {
    const auto found = FindFileOnPath(name);
    return found ? DoFileFullName<Char>(*found) : String<Char>();
}

template <typename Char>
FileAvailability DoFileExist(Text<Char> name) {
    return FindChar(name, '/') == npos ? TestFileOnPath(name) : FileAvailability::Missing;
}

template <typename Char>
String<Char> DoFileNameLong(InterpreterContext& context, Text<Char> name) {
    const auto path = GetLongPathFromShort(name);
    if (!path) return context.Fail(Error::LongNameFileNotFound);
    return *path;
}

template <typename Char>
String<Char> DoFileNameShort(InterpreterContext& context, Text<Char> name) {
    const auto path = FindFileOnPath(name);
    if (!path) return context.Fail(Error::ShortNameFileNotFound);
    Char shortPath[kMaxTextLength + 1];
    const DWORD length =
        ForChar<Char>(GetShortPathNameA, GetShortPathNameW)(path->c_str(), shortPath, std::size(shortPath));
    return length > 0 && length < std::size(shortPath) ? shortPath : *path;
}

}  // namespace

template <typename Char>
std::optional<String<Char>> GetLongPathFromShort(Text<Char> name) {
    const auto found = FindFileOnPath(name);
    if (!found) return std::nullopt;
    const String<Char> path = ExpandFullPath<Char>(*found);

    String<Char> longPath(VolumeOf<Char>(path));
    for (size_t at = longPath.size() + 1; at <= path.size(); at += CharLength<Char>(path, at)) {
        if (at < path.size() && !IsSeparator(path[at])) continue;
        const auto entry = FindEntry<Char>(path.substr(0, at));
        if (!entry) return std::nullopt;
        longPath.append(1, '\\').append(entry->cFileName);
    }
    return longPath;
}
template std::optional<std::string> GetLongPathFromShort(Text<char>);
template std::optional<std::wstring> GetLongPathFromShort(Text<wchar_t>);

BUILTIN(FileBaseName, Quiet(ByPlatform<TWINS(DoFileBaseName)>));
BUILTIN(FileExist, Quiet(ByPlatform<TWINS(DoFileExist)>));
BUILTIN(FileExtension, Quiet(ByPlatform<TWINS(DoFileExtension)>));
BUILTIN(FileFullName, Quiet(ByPlatform<TWINS(DoFileFullName)>));
BUILTIN(FileLocate, Quiet(ByPlatform<TWINS(DoFileLocate)>));
BUILTIN(FileMapName, Quiet(ByPlatform<TWINS(DoFileMapName)>));
BUILTIN(FileNameLong, Quiet(ByPlatform<TWINS(DoFileNameLong)>));
BUILTIN(FileNameShort, Quiet(ByPlatform<TWINS(DoFileNameShort)>));
BUILTIN(FilePath, Quiet(ByPlatform<TWINS(DoFilePath)>));
BUILTIN(FileRoot, Quiet(ByPlatform<TWINS(DoFileRoot)>));

}  // namespace zor
