// A whole file as one text, and new temporary files.
#include "base/file_io.h"
#include "base/file_replacement.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/messages.h"

namespace zor {
namespace {

/// The units from the file's position on, `bytes` at most. An odd last byte of a UTF-16 file is ignored.
template <typename Unit>
String<Unit> ReadUnits(InterpreterContext& context, HANDLE file, size_t bytes) {
    String<Unit> units(bytes / sizeof(Unit), Unit{});
    const auto read = ReadFileBytes(file, units.data(), units.size() * sizeof(Unit));
    if (!read) return context.Fail(Error::ErrorReadingFile);
    units.resize(*read / sizeof(Unit));
    return units;
}

/// All at once, so that no character is torn apart.
template <typename Char, typename Unit>
String<Char> ConvertUnits(InterpreterContext& context, String<Unit> units) {
    if constexpr (std::is_same_v<Char, Unit>) {
        return units;
    } else {
        String<Char> text = Convert<Char, Unit>(units, context.Settings.ContextCodePage);
        if (text.empty() && !units.empty()) return context.Fail(Error::FileTextNotConverted);
        return text;
    }
}

template <typename Char>
String<Char> ReadText(InterpreterContext& context, HANDLE file) {
    constexpr uint64_t kLargestFile = INT32_MAX / 2;
    const auto size = GetFileSizeByHandle(file);
    if (!size) return context.Fail(Error::ErrorReadingFile);
    if (*size > kLargestFile) return context.Fail(Error::OutOfStringMemory);

    const TextEncoding encoding = ReadByteOrderMark(file);
    if (encoding == TextEncoding::Ansi)
        return ConvertUnits<Char>(context, ReadUnits<char>(context, file, static_cast<size_t>(*size)));

    // Asked for what lies behind the mark, the read of a sound file ends where the file does.
    const size_t bytes = static_cast<size_t>(std::max<uint64_t>(*size, sizeof kByteOrderMark)) - sizeof kByteOrderMark;
    std::wstring units = ReadUnits<wchar_t>(context, file, bytes);
    if (encoding == TextEncoding::Utf16BigEndian) std::ranges::transform(units, units.begin(), SwapBytes);
    return ConvertUnits<Char>(context, std::move(units));
}

template <typename Char>
String<Char> ReplaceNulls(String<Char> text, View<Char> replacement) {
    if (std::ranges::find(text, Char{}) == text.end()) return text;
    String<Char> replaced;
    replaced.reserve(text.size());
    for (const Char unit : text) {
        if (unit == 0) {
            replaced += replacement;
        } else {
            replaced += unit;
        }
    }
    return replaced;
}

OwnedHandle OpenWithoutSystemBox(Text<wchar_t> name, DWORD access, DWORD share, DWORD creation) {
    const CriticalErrorsHidden noSystemBox;
    return OpenFileHandle(name, access, share, creation);
}

template <typename Char>
String<Char> DoFileGet(InterpreterContext& context, Text<wchar_t> name, std::optional<Text<Char>> nullCharacter) {
    const View<Char> replacement = nullCharacter.value_or(Text<Char>());
    if (CountChars(replacement) > 1) return context.Fail(Error::BadNullCharacter);
    const OwnedHandle file = OpenWithoutSystemBox(name, GENERIC_READ, context.Settings.ReadShareMode, OPEN_EXISTING);
    if (!file) return context.Fail(Error::ErrorOpeningFile);
    try {
        return ReplaceNulls(ReadText<Char>(context, file.get()), replacement);
    } catch (const std::exception&) {
        return context.Fail(Error::OutOfStringMemory);
    }
}

template <typename Char>
size_t DoFilePut(InterpreterContext& context, Text<wchar_t> name, Text<Char> text) {
    const size_t markSize = kIsWide<Char> ? sizeof kByteOrderMark : 0;
    const size_t size = markSize + text.size() * sizeof(Char);
    FileReplacement<wchar_t> replacement(name, ReplacedTraits::Kept, size, context.Settings.WriteShareMode);
    if (!replacement.Fits()) return context.Fail(Error::ErrorWritingFile);
    OwnedHandle file = replacement.Open();
    if (!file) return context.Fail(Error::ErrorOpeningFile);

    const bool marked = markSize == 0 || WriteFileBytes(file.get(), &kByteOrderMark, markSize);
    if (!marked || !WriteFileChars(file.get(), text) || !replacement.Commit(std::move(file)))
        return context.Fail(Error::ErrorWritingFile);
    return size;
}

template <typename Char>
String<Char> DoFileCreateTemp(InterpreterContext& context, Text<Char> prefix) {
    Char folder[kMaxTextLength + 1], name[kMaxTextLength + MAX_PATH];
    const DWORD length = ForChar<Char>(GetTempPathA, GetTempPathW)(std::size(folder), folder);
    if (length == 0 || length >= std::size(folder)) return context.Fail(Error::NoTempPath);
    if (!ForChar<Char>(GetTempFileNameA, GetTempFileNameW)(folder, prefix.c_str(), 0, name) ||
        !ShowsAsMade<Char>(name, EntryKind::File)) {
        return context.Fail(Error::TempFileNotCreated);
    }
    return name;
}

}  // namespace

BUILTIN(FileCreateTemp, Quiet(ByPlatform<TWINS(DoFileCreateTemp)>));
BUILTIN(FileGet, Quiet(Bind<DoFileGet<char>>));
BUILTIN(FileGetW, Quiet(Bind<DoFileGet<wchar_t>>));
BUILTIN(FilePut, Quiet(Bind<DoFilePut<char>>));
BUILTIN(FilePutW, Quiet(Bind<DoFilePut<wchar_t>>));

}  // namespace zor
