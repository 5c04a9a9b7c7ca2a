// Reading a whole file into an array, and writing one out: as plain lines, or as lines of CSV fields.
// A file is read twice, first for the size of the array, so that it is never in memory beside it.
#include "base/file_replacement.h"
#include "engine/array.h"
#include "engine/builtin.h"
#include "files/line_reader.h"
#include "files/script_files.h"
#include "library/csv.h"
#include "library/messages.h"

namespace zor {
namespace {

using OptionalText = std::optional<Text<char>>;

OwnedHandle Open(InterpreterContext& context, Text<char> name, DWORD access, DWORD share, DWORD creation) {
    const CriticalErrorsHidden noSystemBox;
    OwnedHandle file = OpenFileHandle(name, access, share, creation);
    if (!file) context.Fail(Error::ErrorOpeningFile);
    return file;
}

/// Hands `take` at most `limit` lines, for as long as it answers true. False on an error.
template <typename Take>
bool ForEachLine(InterpreterContext& context, Text<char> name, ControlCharacters controls, size_t limit, Take take) {
    const InterpreterSettings& settings = context.Settings;
    const OwnedHandle file = Open(context, name, GENERIC_READ, settings.ReadShareMode, OPEN_EXISTING);
    if (!file) return false;

    const size_t bufferSize = settings.ReadBufferSize > 0 ? settings.ReadBufferSize : DefaultReadBufferSize(file.get());
    LineReader reader(file.get(), TextEncoding::Ansi, bufferSize, controls);
    for (std::string line; limit > 0; --limit) {
        switch (reader.Read(line)) {
            using enum LineReader::Outcome;
            case Line: break;
            case ReadFailed: return context.Fail(Error::ErrorReadingFile);
            case LineTooLong: return context.Fail(Error::FileLineTooLong);
            case NulFound: return context.Fail(Error::NullInCsvFile);
            default: return true;
        }
        if (!take(std::string_view(line))) return false;
    }
    return true;
}

/// A sum that does not fit is still too large for an array.
int32_t SizeWithExtra(size_t needed, std::optional<int32_t> extra) {
    return static_cast<int32_t>(std::min<uint64_t>(uint64_t{needed} + std::max(extra.value_or(0), 0), INT32_MAX));
}

Value DoArrayFileGet(InterpreterContext& context, Text<char> name, OptionalText nulText, std::optional<int32_t> extra) {
    const Text<char> replacement = nulText.value_or("");
    if (replacement.size() > 1) return context.Fail(Error::BadNullCharacter);
    const ControlCharacters controls{.CtrlZEndsFile = false, .NulReplacement = *replacement.c_str()};

    Value result(context);
    size_t lines = 0;
    if (!ForEachLine(context, name, controls, npos, [&](std::string_view) { return ++lines > 0; }) ||
        !CreateArray(context, result, {SizeWithExtra(lines, extra)})) {
        return result;
    }

    ArrayElement* next = result.Array->Data;
    ForEachLine(context, name, controls, lines,
                [&](std::string_view line) { return SetStringValue(context, *next++, line); });
    return result;
}

/// The fields that a short line lacks become empty texts.
bool FillRow(InterpreterContext& context, std::span<ArrayElement> row, CsvReader<char> fields, bool keepBlanks) {
    for (ArrayElement& element : row) {
        const bool present = !fields.AtEnd();
        if (present && !fields.Next()) return context.Fail(Error::BadCsvFile);
        if (!SetStringValue<char>(context, element, present ? fields.Field(keepBlanks) : std::string())) return false;
    }
    return true;
}

Value DoArrayFileGetCsv(InterpreterContext& context, Text<char> name, int32_t options, OptionalText delimiterText,
                        std::optional<int32_t> extraRows, std::optional<int32_t> extraColumns) {
    constexpr int32_t kKeepBlanks = 1;
    constexpr ControlCharacters kControls{.CtrlZEndsFile = false, .NulIsError = true};
    const Text<char> delimiter = delimiterText.value_or(",");
    if (!IsCsvDelimiter(delimiter)) return context.Fail(Error::BadCsvFileDelimiter);

    size_t rows = 0, columns = 0;
    const auto measure = [&](std::string_view line) -> bool {
        const auto fields = CountCsvFields(line, delimiter[0]);
        if (!fields) return context.Fail(Error::BadCsvFile);
        columns = std::max(columns, *fields);
        ++rows;
        return true;
    };
    Value result(context);
    if (!ForEachLine(context, name, kControls, npos, measure) ||
        !CreateArray(context, result, {SizeWithExtra(rows, extraRows), SizeWithExtra(columns, extraColumns)})) {
        return result;
    }

    const MyArray& array = *result.Array;
    size_t row = 0;
    ForEachLine(context, name, kControls, rows, [&](std::string_view line) {
        return FillRow(context, array.Elements().subspan(row++ * array.Sizes[1], columns), {line, delimiter[0]},
                       options & kKeepBlanks);
    });
    return result;
}

/// How a row of elements becomes a line.
struct RowFormat {
    std::string_view Delimiter;
    bool Quoted = false;
    bool WriteUnassigned = false;
};

bool HasValue(const ArrayElement& element) {
    return element.Has(kAnyValue);
}

/// Appends the whole line or, with the error stored, nothing.
bool AppendRow(InterpreterContext& context, std::string& text, std::span<const ArrayElement> row,
               const RowFormat& format) {
    const size_t start = text.size();
    std::string_view separator;
    for (const ArrayElement& element : row) {
        const auto field = HasValue(element) ? ValueText(context, element) : std::string();
        if (!field) {
            text.resize(start);
            return context.FailIfClear(Error::NotConvertibleToString);
        }
        text += std::exchange(separator, format.Delimiter);
        if (format.Quoted) {
            AppendQuotedCsvField(text, *field);
        } else {
            text += *field;
        }
    }
    text += WrittenLineEnd(context.Settings);
    return true;
}

/// Hands `take` the text of the rows, a block at a time, for as long as it answers true. False when a row cannot
/// be written as text, with the error stored and the rows before it handed over.
template <typename Take>
bool ForEachBlock(InterpreterContext& context, const MyArray& array, size_t rowLength, const RowFormat& format,
                  Take take) {
    constexpr size_t kBlockSize = 64 << 10;
    std::string block;
    for (std::span<const ArrayElement> rest = array.Elements(); !rest.empty(); block.clear()) {
        bool complete = true;
        for (; !rest.empty() && block.size() < kBlockSize && complete; rest = rest.subspan(rowLength)) {
            const auto row = rest.first(rowLength);
            const bool wanted = format.WriteUnassigned || std::ranges::any_of(row, HasValue);
            complete = !wanted || AppendRow(context, block, row, format);
        }
        if (!take(std::string_view(block)) || !complete) return false;
    }
    return true;
}

/// The length of the text, where it can be told: an existing file is written over only when no other file would
/// fit beside it. Nothing when a row cannot be written, which then fails the write itself, and nothing for COM
/// values, whose text an object makes anew each time it is asked.
std::optional<uint64_t> MeasureRows(InterpreterContext& context, Text<char> name, const MyArray& array,
                                    size_t rowLength, const RowFormat& format) {
    const auto isObject = [](const ArrayElement& element) { return element.Has(kComValue); };
    if (!IsPlainFile(name) || std::ranges::any_of(array.Elements(), isObject)) return std::nullopt;
    uint64_t size = 0;
    const bool measured = ForEachBlock(context, array, rowLength, format, [&](std::string_view block) {
        size += block.size();
        return true;
    });
    context.ClearError();
    return measured ? std::optional(size) : std::nullopt;
}

/// Gives the number of bytes written.
size_t WriteRows(InterpreterContext& context, Text<char> name, const MyArray& array, size_t rowLength,
                 const RowFormat& format) {
    const auto size = MeasureRows(context, name, array, rowLength, format);
    FileReplacement<char> replacement(name, ReplacedTraits::Kept, size, context.Settings.WriteShareMode);
    // Where the file is written over in place, which empties it, rows that could not be measured are made into text
    // first, and written only once their length is known to fit.
    std::optional<std::string> made;
    if (!size && replacement.OverwritesInPlace()) {
        made.emplace();
        const bool complete = ForEachBlock(context, array, rowLength, format, [&](std::string_view block) {
            *made += block;
            return true;
        });
        if (!complete) return 0;
        if (!replacement.Fits(made->size())) return context.Fail(Error::ErrorWritingFile);
    }
    if (!replacement.Fits()) return context.Fail(Error::ErrorWritingFile);
    OwnedHandle file = replacement.Open();
    if (!file) return context.Fail(Error::ErrorOpeningFile);

    size_t written = 0;
    const auto write = [&](std::string_view block) -> bool {
        if (!WriteFileChars<char>(file.get(), block)) return context.FailIfClear(Error::ErrorWritingFile);
        written += block.size();
        return true;
    };
    const bool complete = made ? write(*made) : ForEachBlock(context, array, rowLength, format, write);
    if (complete && !replacement.Commit(std::move(file))) return context.Fail(Error::ErrorWritingFile);
    return written;
}

size_t DoArrayFilePut(InterpreterContext& context, Text<char> name, MyArray& array,
                      std::optional<bool> writeUnassigned) {
    if (array.DimensionCount > 1) return context.Fail(Error::WrongDimensionCount);
    return WriteRows(context, name, array, 1, {.Delimiter = "", .WriteUnassigned = writeUnassigned == true});
}

size_t DoArrayFilePutCsv(InterpreterContext& context, Text<char> name, MyArray& array, OptionalText delimiterText,
                         std::optional<bool> writeUnassigned, std::optional<int32_t> options) {
    constexpr int32_t kWithoutQuotes = 2;
    const RowFormat format{.Delimiter = delimiterText.value_or(","),
                           .Quoted = !(options.value_or(0) & kWithoutQuotes),
                           .WriteUnassigned = writeUnassigned == true};
    if (!IsCsvDelimiter(format.Delimiter)) return context.Fail(Error::BadCsvFileDelimiter);
    if (array.DimensionCount != 0 && array.DimensionCount != 2) return context.Fail(Error::WrongDimensionCount);
    return WriteRows(context, name, array, array.Sizes[1], format);
}

}  // namespace

BUILTIN(ArrayFileGet, Quiet(Bind<DoArrayFileGet>));
BUILTIN(ArrayFileGetCSV, Quiet(Bind<DoArrayFileGetCsv>));
BUILTIN(ArrayFilePut, Quiet(Bind<DoArrayFilePut>));
BUILTIN(ArrayFilePutCSV, Quiet(Bind<DoArrayFilePutCsv>));

}  // namespace zor
