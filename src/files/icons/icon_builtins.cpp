// IconExtract, IconInfo and IconReplace. Whatever can be checked is checked before a file is written to.
#include "base/file_replacement.h"
#include "base/paths.h"
#include "engine/array.h"
#include "engine/builtin.h"
#include "engine/int_control.h"
#include "files/icons/icon_groups.h"
#include "files/icons/messages.h"
#include "files/icons/program_file.h"

namespace zor {
namespace {

/// The full path, so that opening the file and loading it cannot mean two different files.
std::string ProgramPath(InterpreterContext& context, Text<char> name) {
    if (!FitsLimit(name, kMaxFileName) || !FileExists(name)) return context.Fail(Error::IconProgramNotFound);
    return ExpandFullPath<char>(name);
}

std::string IcoFileOf(const IconGroups& groups, const IconGroup& group) {
    std::string directory(BytesOf(IconHeader{.Count = group.Header.Count})), images;
    const size_t start = sizeof(IconHeader) + group.Entries.size() * sizeof(IcoEntry);
    for (const GroupEntry& source : group.Entries) {
        IcoEntry entry{source, static_cast<uint32_t>(start + images.size())};
        entry.Reserved = 0;
        directory += BytesOf(entry);
        images += groups.Image(source);
    }
    return directory + images;
}

size_t DoIconExtract(InterpreterContext& context, Text<char> program, Text<char> icoName, int32_t index) {
    if (index < 1) return context.Fail(Error::IconIndex);
    const std::string path = ProgramPath(context, program);
    if (context.Failed()) return 0;
    if (GetExeKind(context, OpenExeFile(path)) != ExeKind::Pe)
        return context.FailIfClear(Error::IconProgramUnsupported);

    const OwnedHandle guard = OpenForReading(path);  // so that the ICO file cannot be the program itself
    const IconGroups groups(context, path);
    const IconGroup group = groups.Load(index);
    const std::string content = IcoFileOf(groups, group);
    if (context.Failed()) return 0;

    FileReplacement<char> replacement(icoName, ReplacedTraits::Kept, content.size(), 0);
    if (!replacement.Fits()) return context.Fail(Error::IcoFileWriteFailed);
    OwnedHandle file = replacement.Open();
    if (!file) return context.Fail(Error::IcoFileOpenFailed);
    if (!WriteFileChars<char>(file.get(), content) || !replacement.Commit(std::move(file)))
        return context.Fail(Error::IcoFileWriteFailed);
    return group.Entries.size();
}

enum class IconSource : int32_t { Program, IcoFile };
constexpr std::array<std::string_view, 3> kHeadings = {"WIDTH", "HEIGHT", "COLOR DEPTH"};
constexpr int32_t kColumns = kHeadings.size() + 1;

/// A heading row with the count, then a row for each image. `cell(row, column)` gives the element.
template <typename Entry, typename Cell>
void FillImageTable(InterpreterContext& context, const std::vector<Entry>& entries, Cell cell) {
    InitValue(cell(0, 0), static_cast<int32_t>(entries.size()));
    for (int32_t column = 1; column < kColumns; ++column)
        SetStringValue(context, cell(0, column), kHeadings[column - 1]);
    int32_t row = 0;
    for (const ImageFormat& image : entries) {
        const int32_t values[kColumns] = {++row, image.Width, image.Height, image.BitsPerPixel};
        for (int32_t column = 0; column < kColumns; ++column) InitValue(cell(row, column), values[column]);
    }
}

/// Whatever goes wrong, the program counts as one without icons.
std::vector<IconGroup> ReadAllGroups(InterpreterContext& context, Text<char> program) {
    std::vector<IconGroup> all;
    const std::string path = ProgramPath(context, program);
    if (GetExeKind(context, CheckedFile(OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE))) == ExeKind::Pe) {
        const IconGroups groups(context, path);
        for (int32_t index = 1; index <= groups.Count(); ++index) all.push_back(groups.Load(index));
    }
    if (context.Failed()) all.clear();
    context.ClearError();
    return all;
}

Value IconInfoExe(InterpreterContext& context, Text<char> program) {
    const std::vector<IconGroup> groups = ReadAllGroups(context, program);
    const auto count = static_cast<int32_t>(groups.size());
    int32_t mostImages = 0;
    for (const IconGroup& group : groups) mostImages = std::max<int32_t>(mostImages, group.Header.Count);

    Value result(context);
    const MyArray* const array = CreateArray(context, result, {count + 1, mostImages + 1, kColumns});
    if (!array) return result;
    InitValue(*ElementAt(*array, {}), count);
    for (int32_t group = 1; group <= count; ++group) {
        FillImageTable(
            context, groups[group - 1].Entries, [&](int32_t row, int32_t column) -> auto& {
                return *ElementAt(*array, {group, row, column});
            });
    }
    return result;
}

Value IconInfoIco(InterpreterContext& context, Text<char> name) {
    const CheckedFile file(OpenForReading(name));
    std::vector<IcoEntry> entries = ReadIcoDirectory(file).value_or(std::vector<IcoEntry>());
    for (IcoEntry& entry : entries) {
        if (entry.BitsPerPixel != 0) continue;
        if (const auto bitmap = file.Read<BITMAPINFOHEADER>(entry.Offset)) entry.BitsPerPixel = bitmap->biBitCount;
    }

    Value result(context);
    const MyArray* const array = CreateArray(context, result, {static_cast<int32_t>(entries.size()) + 1, kColumns});
    if (!array) return result;
    FillImageTable(
        context, entries, [&](int32_t row, int32_t column) -> auto& {
            return *ElementAt(*array, {row, column});
        });
    return result;
}

Value DoIconInfo(InterpreterContext& context, Text<char> name, IconSource source) {
    if (source == IconSource::Program) return IconInfoExe(context, name);
    if (source == IconSource::IcoFile) return IconInfoIco(context, name);
    return context.Fail(Error::IconFileType);
}

constexpr uint16_t kAnyKey = 0;
constexpr uint32_t kDropOldImages = 1;

/// Overwrites the place with the first image of its size and key. False when there is none, or on failure.
bool WriteIconImage(InterpreterContext& context, const CheckedFile& file, ImagePlace place,
                    const std::vector<IcoImage>& images, uint16_t key) {
    const auto image = std::ranges::find_if(images, [&](const IcoImage& candidate) {
        return candidate.Bytes.size() == place.Size && (key == kAnyKey || candidate.Key == key);
    });
    if (context.Failed() || image == images.end()) return false;
    if (!file.Overwrite(place.Offset, image->Bytes)) return context.Fail(Error::ErrorWritingFile);
    return true;
}

size_t ReplaceInNe(InterpreterContext& context, const std::string& path, Text<char> icoName, int32_t index) {
    constexpr uint64_t kPadding = 8;  // what the usual image sizes lack to the usual alignment
    const auto images = ReadIcoFile(context, icoName);
    if (context.Failed()) return 0;
    const CheckedFile file = OpenExeFile(path);
    if (!file) return context.Fail(Error::IconProgramOpenFailed);

    const ImagePlace place = FindNeIcon(context, file, index);
    return WriteIconImage(context, file, place, images, kAnyKey) ||
           WriteIconImage(context, file, {place.Offset, place.Size - kPadding}, images, kAnyKey);
}

/// Gives the entries whose image was written.
std::vector<GroupEntry> WriteGroupImages(InterpreterContext& context, const std::string& path, const IconGroup& group,
                                         const std::vector<IcoImage>& images) {
    const CheckedFile file = OpenExeFile(path);
    if (!file) return context.Fail(Error::IconProgramOpenFailed);
    std::vector<ImagePlace> places;
    for (size_t at = 0; at < std::min(group.Entries.size(), kMaxReplacedImages); ++at) {
        places.push_back(FindPeIcon(context, file, group.Entries[at].Id, group.Language.value_or(0)));
        if (context.Failed()) return {};
    }

    std::vector<GroupEntry> written;
    for (size_t at = 0; at < places.size(); ++at) {
        const GroupEntry& entry = group.Entries[at];
        if (WriteIconImage(context, file, places[at], images, entry.Key())) written.push_back(entry);
    }
    return written;
}

size_t ReplaceInPe(InterpreterContext& context, const std::string& path, Text<char> icoName, int32_t index,
                   uint32_t flags) {
    IconGroup group = IconGroups(context, path).Load(index);
    if (context.Failed()) return 0;
    const auto images = ReadIcoFile(context, icoName);
    if (context.Failed()) return 0;
    group.Entries = WriteGroupImages(context, path, group, images);
    if (context.Failed()) return 0;

    const size_t written = group.Entries.size();
    const bool someAreOld = written > 0 && written < group.Header.Count;
    if ((flags & kDropOldImages) && Platform.IsWinNT && someAreOld && group.Language && !StoreIconGroup(path, group)) {
        return context.Fail(Error::IconGroupAccess);
    }
    return written;
}

size_t DoIconReplace(InterpreterContext& context, Text<char> program, Text<char> icoName,
                     std::optional<int32_t> givenIndex, std::optional<uint32_t> flags) {
    const int32_t index = givenIndex.value_or(1);
    if (index < 1) return context.Fail(Error::IconIndex);
    const std::string path = ProgramPath(context, program);
    if (context.Failed()) return 0;
    if (!FileExists(icoName)) return context.Fail(Error::IcoFileNotFound);

    const ExeKind kind = GetExeKind(context, OpenExeFile(path));
    if (kind == ExeKind::Ne) return ReplaceInNe(context, path, icoName, index);
    if (kind == ExeKind::Pe) return ReplaceInPe(context, path, icoName, index, flags.value_or(0));
    return context.FailIfClear(Error::IconNotWindowsProgram);
}

void ReplaceIconRequest(IntControlCall& call) {
    call.Answer(static_cast<int64_t>(DoIconReplace(call.Context, call.P1, call.P2, call.Num3, call.Num4)));
}

}  // namespace

BUILTIN(IconExtract, Quiet(Bind<DoIconExtract>));
BUILTIN(IconInfo, Quiet(Bind<DoIconInfo>));
BUILTIN(IconReplace, Quiet(Bind<DoIconReplace>));
INT_CONTROL(37, ReplaceIconRequest);

}  // namespace zor
