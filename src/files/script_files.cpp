// FileOpen, FileRead, FileWrite and FileClose.
#include "files/script_files.h"

#include "engine/builtin.h"
#include "engine/errors.h"
#include "files/line_reader.h"
#include "files/messages.h"

namespace zor {
namespace {

struct FileHandleSlot {
    OwnedHandle File;  // none in a free slot
    TextEncoding Encoding = TextEncoding::Ansi;
    std::optional<LineReader> Reader;
    bool ReturnUnicode = false;
    bool Writable = false;
    bool TextWritten = false;
};

struct ScriptFiles : SubsystemState {
    std::array<FileHandleSlot, kScriptFileSlots> Slots;
};

/// Handle 0, which a script holds after a failed FileOpen, finds a free slot.
FileHandleSlot* FindSlot(InterpreterContext& context, int32_t handle) {
    for (FileHandleSlot& slot : context.State<ScriptFiles>().Slots) {
        if (HandleToInt(slot.File.get()) == handle) return &slot;
    }
    return nullptr;
}

enum class OpenMode { Read, Write, Append };

std::optional<OpenMode> ParseOpenMode(std::string_view word) {
    if (EqualNoCase(word, "READ")) return OpenMode::Read;
    if (EqualNoCase(word, "WRITE")) return OpenMode::Write;
    if (EqualNoCase(word, "APPEND")) return OpenMode::Append;
    return std::nullopt;
}

FileHandleSlot OpenToRead(const InterpreterSettings& settings, Text<wchar_t> name, bool unicode) {
    FileHandleSlot slot;
    slot.File = OpenForReading(name, settings.ReadShareMode);
    if (!slot.File) return slot;

    const HANDLE file = slot.File.get();
    slot.Encoding = ReadByteOrderMark(file);
    slot.Reader.emplace(file, slot.Encoding,
                        settings.ReadBufferSize < 0 ? DefaultReadBufferSize(file) : settings.ReadBufferSize);
    slot.ReturnUnicode = unicode;
    return slot;
}

/// Nothing for a file that is missing or empty, or begins with zeros.
std::optional<TextEncoding> EncodingOfExistingText(const InterpreterSettings& settings, Text<wchar_t> name) {
    wchar_t first = 0;
    if (const OwnedHandle file = OpenForReading(name, settings.ReadShareMode))
        ReadFileBytes(file.get(), &first, sizeof first);
    if (first == 0) return std::nullopt;
    return EncodingOf(first);
}

FileHandleSlot OpenToWrite(const InterpreterSettings& settings, Text<wchar_t> name, bool append, bool unicode) {
    FileHandleSlot slot;
    slot.Writable = true;
    slot.Encoding = unicode ? TextEncoding::Utf16 : TextEncoding::Ansi;
    if (append) slot.Encoding = EncodingOfExistingText(settings, name).value_or(slot.Encoding);
    slot.File = OpenFileHandle(name, GENERIC_WRITE, settings.WriteShareMode, append ? OPEN_ALWAYS : CREATE_ALWAYS);
    if (slot.File && append) SeekFileHandle(slot.File.get(), 0, FILE_END);
    return slot;
}

Value DoFileOpen(InterpreterContext& context, Text<wchar_t> name, Text<char> modeWord, std::optional<bool> unicode) {
    FileHandleSlot* const slot = FindSlot(context, 0);
    if (!slot) return context.Fail(Error::TooManyOpenFiles);
    const auto mode = ParseOpenMode(modeWord);
    if (!mode) return context.Fail(Error::BadOpenMode);

    const CriticalErrorsHidden noSystemBox;
    FileHandleSlot opened = mode == OpenMode::Read
                                ? OpenToRead(context.Settings, name, unicode == true)
                                : OpenToWrite(context.Settings, name, mode == OpenMode::Append, unicode == true);
    if (!opened.File) {
        RecordApiError(context, GetLastError(), "CreateFile");
        return context.Fail(Error::FileOpenFailed);
    }
    *slot = std::move(opened);

    Value handle(context);
    handle.SetInteger(HandleToInt(slot->File.get()), kInteger | kFileHandle);
    return handle;
}

template <typename Char>
Value ReadLine(InterpreterContext& context, FileHandleSlot& slot) {
    using enum LineReader::Outcome;
    String<Char> line;
    const LineReader::Outcome outcome = slot.Reader->Read(line);
    if (outcome == PastEnd || outcome == ReadFailed) return context.Fail(Error::ReadPastEndOfFile);
    if (outcome == LineTooLong) return context.Fail(Error::FileLineTooLong);
    if (outcome == EndOfFile) line = LITERAL(Char, "*EOF*");

    Value result(context);
    if (slot.ReturnUnicode == kIsWide<Char>) {
        result.SetText(line);
    } else {
        result.SetText(Convert<TypeForChar<Char, wchar_t, char>, Char>(line, context.Settings.ContextCodePage));
    }
    return result;
}

Value DoFileRead(InterpreterContext& context, int32_t handle) {
    FileHandleSlot* const slot = FindSlot(context, handle);
    if (!slot) return context.Fail(Error::ReadFileNotOpen);
    if (!slot->Reader) return context.Fail(Error::NotOpenForReading);
    return slot->Encoding == TextEncoding::Ansi ? ReadLine<char>(context, *slot) : ReadLine<wchar_t>(context, *slot);
}

template <typename Char>
bool WriteLine(InterpreterContext& context, FileHandleSlot& slot, Value& text) {
    if (!RequireText<Char>(context, text)) return false;
    if (!slot.Writable) return context.Fail(Error::NotOpenForWriting);

    const std::string_view lineEnd = WrittenLineEnd(context.Settings);
    String<Char> line = text.AsText<Char>().str().append(lineEnd.begin(), lineEnd.end());
    if constexpr (kIsWide<Char>) {
        if (!slot.TextWritten && GetFileSizeByHandle(slot.File.get()) == 0u) line.insert(0, 1, kByteOrderMark);
        if (slot.Encoding == TextEncoding::Utf16BigEndian) std::ranges::transform(line, line.begin(), SwapBytes);
    }
    if (!WriteFileChars<Char>(slot.File.get(), line)) {
        RecordApiError(context, GetLastError(), "WriteFile");
        return context.Fail(Error::FileWriteFailed);
    }
    slot.TextWritten = true;
    return true;
}

void DoFileWrite(InterpreterContext& context, int32_t handle, Value& text) {
    FileHandleSlot* const slot = FindSlot(context, handle);
    if (!slot) {
        context.Fail(Error::WriteFileNotOpen);
    } else if (slot->Encoding == TextEncoding::Ansi) {
        WriteLine<char>(context, *slot, text);
    } else {
        WriteLine<wchar_t>(context, *slot, text);
    }
}

void DoFileClose(InterpreterContext& context, int32_t handle) {
    if (FileHandleSlot* const slot = FindSlot(context, handle)) {
        *slot = {};
    } else {
        context.Fail(Error::CloseFileNotOpen);
    }
}

}  // namespace

HANDLE FindScriptFile(InterpreterContext& context, int32_t handle) {
    const FileHandleSlot* const slot = FindSlot(context, handle);
    return slot ? slot->File.get() : nullptr;
}

size_t CountOpenScriptFiles(InterpreterContext& context) {
    return std::ranges::count_if(context.State<ScriptFiles>().Slots,
                                 [](const FileHandleSlot& slot) { return static_cast<bool>(slot.File); });
}

BUILTIN(FileClose, Quiet(Bind<DoFileClose>));
BUILTIN(FileOpen, Quiet(Bind<DoFileOpen>));
BUILTIN(FileRead, Quiet(Bind<DoFileRead>));
BUILTIN(FileWrite, Quiet(Bind<DoFileWrite>));

}  // namespace zor
