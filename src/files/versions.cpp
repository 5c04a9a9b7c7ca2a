// Reading a file's version resource, and installing a file by it.
#include <cstring>

#include "base/paths.h"
#include "engine/builtin.h"
#include "files/file_times.h"
#include "files/icons/program_file.h"
#include "files/messages.h"

namespace zor {
namespace {

/// The system finds a version resource through the program's resource tree, and copies it from there; it
/// follows a damaged tree or entry out of the file.
template <typename Name>
bool HasDamagedVersion(const Name& path) {
    return HasDamagedResources(CheckedFile(OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE)),
                               ResourceUse::CopyVersion);
}

template <typename Char>
DWORD VersionInfoSize(Text<Char> path) {
    DWORD unused = 0;
    return ForChar<Char>(GetFileVersionInfoSizeA, GetFileVersionInfoSizeW)(path.c_str(), &unused);
}

std::string VersionNumberText(DWORD high, DWORD low) {
    return Format("%d,%d,%d,%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

/// Nothing for an item that is not one of the fixed part's.
std::optional<std::string> FixedItemText(const VS_FIXEDFILEINFO& info, std::string_view item) {
    const std::pair<std::string_view, std::string> items[] = {
        {"#FileVersion", VersionNumberText(info.dwFileVersionMS, info.dwFileVersionLS)},
        {"#ProductVersion", VersionNumberText(info.dwProductVersionMS, info.dwProductVersionLS)},
        {"#FileFlagsMask", IntToText(info.dwFileFlagsMask)},
        {"#FileFlags", IntToText(info.dwFileFlags)},
        {"#FileOS", IntToText(info.dwFileOS)},
        {"#FileType", IntToText(info.dwFileType)},
        {"#FileSubtype", IntToText(info.dwFileSubtype)},
    };
    for (const auto& [name, text] : items) {
        if (EqualNoCase(item, name)) return text;
    }
    return std::nullopt;
}

/// The system's queries walk the records of a version resource by the lengths that they hold, which are the
/// file's to choose. This check makes sure that every record lies within the one that holds it, the first
/// within the copy, and that each key ends inside its record.
class VersionRecordCheck {
public:
    explicit VersionRecordCheck(std::span<const std::byte> copy) : copy_(copy) {}

    bool IsSound() const { return IsSound(0, copy_.size(), 0); }

private:
    // Old programs hold texts in bytes, after a four-byte header; newer ones hold UTF-16 and a type word.
    struct Layout {
        size_t Header, Unit;
    };
    static constexpr Layout kOld{4, 1}, kNew{6, 2};
    // Every record starts with its length, then the length of its value; a newer one then says whether the
    // value is text.
    static constexpr size_t kValueLengthAt = 2, kTextFlagAt = 4;
    static constexpr size_t kAlignment = 4;
    static constexpr int kDeepest = 8;  // real resources have four levels

    bool IsSound(size_t at, size_t end, int depth) const {
        const bool old = IsOld();
        const Layout layout = old ? kOld : kNew;
        const size_t length = Word(at);
        if (depth > kDeepest || length < layout.Header || length > end - at) return false;
        end = at + length;

        size_t key = at + layout.Header;
        while (key + layout.Unit <= end && (old ? Byte(key) : Word(key)) != 0) key += layout.Unit;
        if (key + layout.Unit > end) return false;

        const size_t valueUnit = !old && Word(at + kTextFlagAt) != 0 ? sizeof(wchar_t) : 1;
        const size_t value = Aligned(at, key + layout.Unit);
        for (size_t child = Aligned(at, value + Word(at + kValueLengthAt) * valueUnit); child < end && Word(child) != 0;
             child = Aligned(child, child + Word(child))) {
            if (!IsSound(child, end, depth + 1)) return false;
        }
        return true;
    }

    bool IsOld() const { return Byte(kOld.Header) >= ' '; }

    /// Zero past the end.
    size_t Byte(size_t at) const { return at < copy_.size() ? static_cast<uint8_t>(copy_[at]) : 0; }
    size_t Word(size_t at) const { return Byte(at) | Byte(at + 1) << 8; }

    static size_t Aligned(size_t base, size_t at) { return base + ((at - base + kAlignment - 1) & ~(kAlignment - 1)); }

    const std::span<const std::byte> copy_;
};

/// A version resource as the system has read it.
template <typename Char>
class VersionResource {
public:
    explicit VersionResource(std::span<const std::byte> block) : block_(block) {}

    String<Char> ItemText(View<Char> language, View<Char> item) const {
        if (item.empty()) return language.empty() ? Convert<Char, char>(Translations()) : String<Char>();
        if (item.starts_with('#')) {
            const auto fixed = Query<VS_FIXEDFILEINFO>(LITERAL(Char, "\\"));
            if (!fixed || fixed->empty()) return {};
            if (const auto text = FixedItemText(fixed->front(), Convert<char>(item))) return Convert<Char, char>(*text);
        }
        if (!language.empty()) return FindString(language, item).value_or(String<Char>());

        for (const char* usual : {"040904E4", "040904B0", "000004E4", "04090000", "00000000", "000004B0"}) {
            if (const auto text = FindString(Convert<Char, char>(usual), item)) return *text;
        }
        return {};
    }

private:
    /// A copy of the value at a path, as far as it lies inside the block. The system may place a text that it
    /// has converted at any byte.
    template <typename T>
    std::optional<std::vector<T>> Query(Text<Char> path) const {
        void* value = nullptr;
        UINT length = 0;
        if (!ForChar<Char>(VerQueryValueA, VerQueryValueW)(block_.data(), path.c_str(), &value, &length))
            return std::nullopt;
        const size_t offset = reinterpret_cast<uintptr_t>(value) - reinterpret_cast<uintptr_t>(block_.data());
        const size_t room = (block_.size() - std::min(offset, block_.size())) / sizeof(T);
        // The system counts a text in characters, and anything else in bytes.
        const size_t count = std::is_same_v<T, Char> ? length : length / sizeof(T);
        std::vector<T> copy(std::min(count, room));
        if (!copy.empty()) std::memcpy(copy.data(), value, copy.size() * sizeof(T));
        return copy;
    }

    std::optional<String<Char>> FindString(View<Char> language, View<Char> item) const {
        String<Char> path = LITERAL(Char, "\\StringFileInfo\\");
        const auto text = Query<Char>(path.append(language).append(1, '\\').append(item));
        if (!text) return std::nullopt;
        return String<Char>(UpToTerminator(text->data(), text->size()));
    }

    std::string Translations() const {
        struct Translation {
            WORD Language, CodePage;
        };
        constexpr size_t kMostListed = 25;
        const auto all = Query<Translation>(LITERAL(Char, "\\VarFileInfo\\Translation"));
        if (!all) return {};

        std::string list;
        for (const Translation& entry : std::span(*all).first(std::min(all->size(), kMostListed)))
            list += Format("%s%04x%04x", list.empty() ? "" : "\t", entry.Language, entry.CodePage);
        return list;
    }

    const std::span<const std::byte> block_;
};

template <typename Char>
String<Char> DoFileVerInfo(InterpreterContext& context, Text<Char> name, Text<Char> language, Text<Char> item) {
    const auto path = FindFileOnPath(name);
    if (!path) return context.Fail(Error::VerInfoFileNotFound);
    if (HasDamagedVersion(*path)) return LITERAL(Char, "NONE");
    // The system asks for up to four times the resource, whose first record measures it in a word; for a
    // crafted file it may ask for gigabytes.
    constexpr DWORD kLargestBlock = 4 << 16;
    const DWORD size = std::min(VersionInfoSize<Char>(*path), kLargestBlock);
    if (size == 0) return LITERAL(Char, "NONE");

    // The system converts a text into room behind the resource, which it measures by the first record.
    constexpr size_t kConversionRoom = 4;
    const size_t room = kConversionRoom * (size + sizeof(DWORD));
    const std::unique_ptr<std::byte[]> block(new (std::nothrow) std::byte[room]());
    if (!block) return context.Fail(Error::VerInfoOutOfMemory);
    if (!ForChar<Char>(GetFileVersionInfoA, GetFileVersionInfoW)(path->c_str(), 0, size, block.get()) ||
        !VersionRecordCheck({block.get(), size}).IsSound())
        return LITERAL(Char, "NONE");
    return VersionResource<Char>({block.get(), room}).ItemText(language, item);
}

enum InstallFlag : uint32_t { kSharedFile = 1, kForceInstall = 2 };

struct InstallFolders {
    std::string Current;  // of the copy that is installed now, if there is one
    std::string Destination;
};

/// The system's installer joins a folder and the name in a buffer of MAX_PATH. Unlike most ANSI functions, it
/// works on the ANSI text itself, so that it is the bytes that must fit.
bool FitsInstaller(std::string_view folder, std::string_view name) {
    return WithBackslash(folder).size() + name.size() <= kMaxPath;
}

/// Nothing when a folder that the system looks in, joined with the name, or its answer is too long.
std::optional<InstallFolders> FindInstallFolders(std::string name, std::string targetFolder, bool shared) {
    char windows[MAX_PATH] = "", current[MAX_PATH] = "", proposed[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    if (!FitsInstaller(windows, name) || !FitsInstaller(targetFolder, name)) return std::nullopt;
    UINT currentSize = MAX_PATH, proposedSize = MAX_PATH;
    const DWORD answer = VerFindFileA(shared ? VFFF_ISSHAREDFILE : 0, name.data(), windows, targetFolder.data(),
                                      current, &currentSize, proposed, &proposedSize);
    if (answer & VFF_BUFFTOOSMALL) return std::nullopt;
    return InstallFolders{current, !shared ? targetFolder : current[0] ? current : proposed};
}

/// The system compares only versions, and would put an older file without one in a newer one's place.
bool IsOlderWithoutVersion(const std::string& source, std::string_view currentFolder, const std::string& name) {
    return !currentFolder.empty() && VersionInfoSize<char>(source) == 0 &&
           CompareFileTimes<char>(source, WithBackslash(currentFolder) + name) == FileAge::SourceOlder;
}

std::string DoInstallFile(InterpreterContext& context, Text<char> sourceName, Text<char> targetName,
                          Text<char> targetFolder, bool deleteOld, uint32_t flags) {
    const auto found = FindFileOnPath(sourceName);
    if (!found) return context.Fail(Error::InstallSourceNotFound);
    if (LastPathDelim(targetName) != npos) return context.Fail(Error::InstallTargetHasPath);
    if (!DirExists(targetFolder)) return context.Fail(Error::InstallDirNotFound);

    const std::string source = ExpandFullPath<char>(*found);
    std::string sourceFolder(SplitPath<char>(source).Folder), sourceFile(SplitPath<char>(source).Name);
    std::string targetFile = targetName.empty() ? sourceFile : targetName.str();
    auto folders = FindInstallFolders(targetFile, targetFolder.str(), flags & kSharedFile);
    // The system's installer joins folder and name in a fixed buffer.
    if (!folders || source.size() >= MAX_PATH || folders->Destination.size() + 1 + targetFile.size() >= MAX_PATH)
        return context.Fail(Error::InstallBufferTooSmall);

    // The system's installer reads the versions of the new file and of the copies already there.
    const std::string installed = WithBackslash<char>(folders->Destination) + targetFile;
    if (HasDamagedVersion(source)) return IntToText(VIF_CANNOTREADSRC) + '|';
    if (HasDamagedVersion(installed) ||
        (!folders->Current.empty() && HasDamagedVersion(WithBackslash<char>(folders->Current) + targetFile)))
        return IntToText(VIF_CANNOTREADDST) + '|';

    DWORD code = VIF_SRCOLD;
    char temporary[MAX_PATH] = "";
    if ((flags & kForceInstall) || !IsOlderWithoutVersion(source, folders->Current, targetFile)) {
        const DWORD how = (flags & kForceInstall ? VIFF_FORCEINSTALL : 0) | (deleteOld ? 0 : VIFF_DONTDELETEOLD);
        UINT size = MAX_PATH;
        code = VerInstallFileA(how, sourceFile.data(), targetFile.data(), sourceFolder.data(),
                               folders->Destination.data(), folders->Current.data(), temporary, &size);
    }
    return IntToText(code) + '|' + temporary;
}

}  // namespace

BUILTIN(FileVerInfo, Quiet(ByPlatform<TWINS(DoFileVerInfo)>));
BUILTIN(InstallFile, Quiet(Bind<DoInstallFile>));

}  // namespace zor
