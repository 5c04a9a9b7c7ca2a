#include "engine/script_text.h"

#include <cstring>

#include "base/file_io.h"
#include "base/paths.h"
#include "engine/errors.h"
#include "engine/services.h"
#include "engine/texts.h"

namespace zor {
namespace {

constexpr std::string_view kDirectiveSpellings[] = {
    "", "#include", "#DefineFunction", "#DefineSubroutine", "#EndFunction", "#EndSubroutine"};

// A line record: ';', the mark, the kind, '@', the line number in four digits, the file's name.
constexpr size_t kRecordKind = 2, kRecordDigits = 4, kRecordFile = 8;
constexpr int kBitsPerDigit = 6;
constexpr int kDigitMask = 0x3F, kDigitZero = 0x40;

std::string MakeLineRecord(int32_t line, std::string_view file) {
    std::string record{';', kLineRecordMark, 'A', '@'};
    for (int digit = 3; digit >= 0; --digit)
        record += static_cast<char>(kDigitZero + (line >> digit * kBitsPerDigit & kDigitMask));
    return record.append(file) + '\n';
}

void ReportLoadFailure(InterpreterContext& context, MessageId reason) {
    ShowErrorDialog(context, LoadText(reason), Error::ExecutionError, Severity::Fatal);
}

class IncludeExpander {
public:
    explicit IncludeExpander(std::string_view baseDirectory) : baseDirectory_(baseDirectory) {}

    std::string Output;
    IncludeFailure Trouble{};

    bool Expand(std::string text, std::string_view file, int level) {
        constexpr int kTooDeep = 16;
        if (level >= kTooDeep) {
            Trouble = {Label::IncludeTooDeep};
            return false;
        }
        if (IsExpanded(text)) {
            Output += text;
            return true;
        }

        NormalizeLineEnds(text);
        Output += MakeLineRecord(1, file);
        int32_t number = 1;
        for (std::string_view rest = text; !rest.empty();) {
            const std::string_view line = rest.substr(0, std::min(rest.find('\n'), rest.size() - 1) + 1);
            rest.remove_prefix(line.size());
            if (!CopyLine(line, level)) return false;

            if (!ParseLineRecord(TrimLeft(line))) number += 1 + static_cast<int32_t>(std::ranges::count(line, '\x1A'));
            const Directive directive = DirectiveOf(TrimLeft(line));
            if (line.ends_with('\n') && (directive == Directive::Include || OpensDefinition(directive)))
                Output += MakeLineRecord(number, file);
        }
        return true;
    }

private:
    static bool IsExpanded(std::string_view text) {
        if (text.starts_with(' ')) text.remove_prefix(1);
        return text.starts_with(";\v") || text.starts_with(";\f@");
    }

    bool CopyLine(std::string_view line, int level) {
        const std::string_view statement = TrimLeft(line);
        const size_t wordLength = SpellingOf(Directive::Include).size();
        if (DirectiveOf(statement) != Directive::Include || statement.size() == wordLength ||
            !IsBlank(statement[wordLength])) {
            Output += line;
            return true;
        }
        if (!Include(TrimLeft(statement.substr(wordLength, statement.find('\n') - wordLength)), level)) return false;
        if (!Output.ends_with('\n')) Output += '\n';
        return true;
    }

    bool Include(std::string_view name, int level) {
        if (!name.empty() && IsQuote(name[0])) {
            const size_t closing = FindChar(name, name[0], 1);
            if (closing == npos) return FailFor(name.substr(1));
            name = name.substr(1, closing - 1);
        } else {
            name = TrimRight(name);
        }
        if (name.size() >= MAX_PATH) return FailFor(name.substr(0, MAX_PATH));

        std::string path = FindInDirectory(baseDirectory_, name).value_or(std::string(name));
        if (!OpenForReading(path)) path = FindFileOnPath<char>(path).value_or("");
        const OwnedHandle file = OpenForReading(path);
        auto text = file ? ReadWholeFile(file.get()) : std::nullopt;
        if (!text) return FailFor(name);
        return Expand(text->c_str(), path, level + 1);
    }

    bool FailFor(std::string_view name) {
        Trouble = {Error::IncludeFailed, std::string(name)};
        return false;
    }

    const std::string_view baseDirectory_;
};

std::optional<std::string> ReadScriptFile(InterpreterContext& context, HANDLE file, const std::string& path) {
    try {
        const auto bytes = ReadWholeFile(file);
        if (bytes && IsEncodedScript(*bytes) && !VerifyEncodedScript(context, path)) return std::nullopt;
        auto text = bytes ? DecodeScript(*bytes) : std::nullopt;
        if (!text) ReportLoadFailure(context, bytes ? Label::ScriptConversionFailed : Label::ScriptReadFailed);
        return text;
    } catch (const std::bad_alloc&) {
        ReportLoadFailure(context, Label::ScriptMemory);
        return std::nullopt;
    }
}

}  // namespace

Directive DirectiveOf(std::string_view line) {
    if (!line.starts_with('#')) return Directive::None;
    for (size_t index = 1; index < std::size(kDirectiveSpellings); ++index) {
        if (StartsWithNoCase(line, kDirectiveSpellings[index])) return static_cast<Directive>(index);
    }
    return Directive::None;
}

std::string_view SpellingOf(Directive directive) {
    return kDirectiveSpellings[static_cast<size_t>(directive)];
}

std::optional<LineRecord> ParseLineRecord(std::string_view line) {
    if (line.size() < kRecordFile || line[0] != ';' || line[1] != kLineRecordMark) return std::nullopt;
    int32_t number = 0;
    for (const char digit : line.substr(kRecordDigits, 4)) number = number << kBitsPerDigit | (digit & kDigitMask);
    return LineRecord{line[kRecordKind] & kDigitMask, number, line.substr(kRecordFile, MAX_PATH)};
}

bool IsEncodedScript(std::string_view bytes) {
    return !bytes.empty() && bytes[0] >= 1 && bytes[0] <= 3;
}

bool VerifyEncodedScript(InterpreterContext& context, std::string_view name) {
    ShowErrorDialog(context, "Encoded scripts are not supported: " + std::string(name), Error::ExecutionError,
                    Severity::Fatal);
    return false;
}

std::optional<std::string> DecodeScript(std::string_view bytes) {
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    if (!bigEndian && !bytes.starts_with("\xFF\xFE")) return std::string(bytes.substr(0, bytes.find('\0')));

    std::wstring wide(bytes.size() / sizeof(wchar_t) - 1, L'\0');
    std::memcpy(wide.data(), bytes.data() + sizeof(wchar_t), wide.size() * sizeof(wchar_t));
    if (bigEndian) std::ranges::transform(wide, wide.begin(), [](wchar_t unit) { return __builtin_bswap16(unit); });
    std::string text = ToAnsi(wide.c_str());
    if (text.empty()) return std::nullopt;
    return text;
}

void NormalizeLineEnds(std::string& text) {
    for (size_t at = text.find('\r'); at != npos; at = text.find('\r', at))
        text[at] = text[at + 1] == '\n' ? ' ' : '\n';
}

std::optional<IncludeFailure> ExpandIncludes(std::string& text, std::string_view file, std::string_view baseDirectory) {
    try {
        IncludeExpander expander(baseDirectory);
        if (!expander.Expand(std::move(text), file, 0)) return std::move(expander.Trouble);
        text = std::move(expander.Output);
        return std::nullopt;
    } catch (const std::exception&) {
        return IncludeFailure{Label::IncludeMemory};
    }
}

bool ProcessIncludes(InterpreterContext& context, std::string& text, std::string_view file,
                     std::string_view baseDirectory) {
    const auto failure = ExpandIncludes(text, file, baseDirectory);
    if (!failure) return true;
    if (failure->Reason == Error::IncludeFailed) {
        ShowErrorDialog(context, failure->Name, Error::IncludeFailed, Severity::Fatal);
    } else {
        ReportLoadFailure(context, failure->Reason);
    }
    return false;
}

std::string_view DirectoryOfScript(std::string_view path) {
    return path.substr(0, FindLastChar(path, '\\') + 1);
}

std::optional<std::string> FindInDirectory(std::string_view directory, std::string_view name) {
    const bool absolute = name.starts_with("\\\\") || (!name.empty() && name.substr(1).starts_with(":\\"));
    if (directory.empty() || absolute) return std::nullopt;
    std::string path = std::string(directory).append(name);
    if (!OpenForReading(path)) return std::nullopt;
    return path;
}

std::optional<std::string> LoadScriptFile(InterpreterContext& context, const std::string& path) {
    const OwnedHandle file = OpenForReading(path);
    if (!file) {
        ShowErrorDialog(context, path, Error::ScriptFileNotFound, Severity::Fatal);
        return std::nullopt;
    }
    auto text = ReadScriptFile(context, file.get(), path);
    if (!text) return std::nullopt;

    NormalizeLineEnds(*text);
    const bool expand = (context.Host.Options & ZOR_OPTION_EXPAND_INCLUDES) && !text->empty();
    if (expand && !ProcessIncludes(context, *text, path, DirectoryOfScript(path))) return std::nullopt;
    return text;
}

}  // namespace zor
