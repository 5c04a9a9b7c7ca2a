#include "files/attributes.h"

#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/file_list.h"
#include "files/messages.h"

namespace zor {
namespace {

enum class Kind { File, Directory };

enum class MaskMode : int32_t { Clear = -1, Replace, Set };

constexpr std::pair<char, DWORD> kLetters[] = {{'R', FILE_ATTRIBUTE_READONLY},
                                               {'A', FILE_ATTRIBUTE_ARCHIVE},
                                               {'S', FILE_ATTRIBUTE_SYSTEM},
                                               {'H', FILE_ATTRIBUTE_HIDDEN}};

struct AttributeChange {
    DWORD Clear = 0, Set = 0;
};

AttributeChange ChangeByLetters(std::string_view letters) {
    AttributeChange change;
    for (const char given : letters) {
        for (const auto& [letter, bit] : kLetters) {
            if (ToUpper(given) != letter) continue;
            change.Clear |= bit;
            change.Set = given == letter ? change.Set | bit : change.Set & ~bit;
        }
    }
    return change;
}

/// Nothing for a name that is missing or of the other kind.
template <typename Char>
std::optional<DWORD> AttributesOf(Text<Char> name, Kind kind) {
    const auto attributes = GetAttributes(name);
    if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Directory : Kind::File) != kind)
        return std::nullopt;
    return attributes;
}

template <typename Char>
bool ApplyChange(Text<Char> path, Kind kind, AttributeChange change) {
    const auto current = AttributesOf(path, kind);
    if (!current || !FitsLimit(path, kMaxFileName)) return false;
    const DWORD kept = *current & ~change.Clear & ~FILE_ATTRIBUTE_DIRECTORY;
    return ForChar<Char>(SetFileAttributesA, SetFileAttributesW)(path.c_str(), kept | change.Set);
}

template <typename Char>
bool ApplyToList(InterpreterContext& context, Text<Char> list, Kind kind, AttributeChange change) {
    ForEachFileInList(context, list, [&](const String<Char>& path) -> bool {
        if (ApplyChange<Char>(path, kind, change)) return true;
        return context.Fail(kind == Kind::File ? Error::FileAttrSetFailed : Error::DirAttrSetFailed);
    });
    return true;
}

template <typename Char, Kind Wanted>
DWORD DoFileAttrGetEx(InterpreterContext& context, Text<Char> name) {
    if (const auto attributes = AttributesOf(name, Wanted)) return *attributes;
    return context.Fail(Wanted == Kind::File ? Error::AttrGetFileNotFound : Error::AttrGetDirNotFound);
}

template <typename Char, Kind Wanted>
std::string DoFileAttrGet(InterpreterContext& context, Text<Char> name) {
    return AttributeLetters(DoFileAttrGetEx<Char, Wanted>(context, name));
}

template <typename Char, Kind Wanted>
bool DoFileAttrSet(InterpreterContext& context, Text<Char> list, Text<char> letters) {
    return ApplyToList(context, list, Wanted, ChangeByLetters(letters));
}

template <typename Char, Kind Wanted>
bool DoFileAttrSetEx(InterpreterContext& context, Text<Char> list, DWORD bits, MaskMode mode) {
    switch (mode) {
        case MaskMode::Clear: return ApplyToList(context, list, Wanted, {.Clear = bits});
        case MaskMode::Replace: return ApplyToList(context, list, Wanted, {.Clear = MAXDWORD, .Set = bits});
        case MaskMode::Set: return ApplyToList(context, list, Wanted, {.Set = bits});
    }
    return context.Fail(Error::BadMode);
}

}  // namespace

std::string AttributeLetters(DWORD attributes) {
    std::string letters;
    for (const auto& [letter, bit] : kLetters) letters += attributes & bit ? letter : '-';
    return letters;
}

template <typename Char>
bool ApplyAttrString(Text<Char> path, std::string_view letters) {
    return ApplyChange(path, Kind::File, ChangeByLetters(letters));
}
template bool ApplyAttrString(Text<char>, std::string_view);
template bool ApplyAttrString(Text<wchar_t>, std::string_view);

BUILTIN(DirAttrGet, Quiet(Bind<DoFileAttrGet<char, Kind::Directory>>));
BUILTIN(DirAttrGetEx, Quiet(Bind<DoFileAttrGetEx<char, Kind::Directory>>));
BUILTIN(DirAttrSet, Quiet(Bind<DoFileAttrSet<char, Kind::Directory>>));
BUILTIN(DirAttrSetEx, Quiet(Bind<DoFileAttrSetEx<char, Kind::Directory>>));
BUILTIN(FileAttrGet, Quiet(ByPlatform<TWINS(DoFileAttrGet, Kind::File)>));
BUILTIN(FileAttrGetEx, Quiet(ByPlatform<TWINS(DoFileAttrGetEx, Kind::File)>));
BUILTIN(FileAttrSet, Quiet(ByPlatform<TWINS(DoFileAttrSet, Kind::File)>));
BUILTIN(FileAttrSetEx, Quiet(ByPlatform<TWINS(DoFileAttrSetEx, Kind::File)>));

}  // namespace zor
