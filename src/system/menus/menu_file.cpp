#include "system/menus/menu_file.h"

#include "base/file_io.h"
#include "engine/script_text.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "system/menus/messages.h"

namespace zor {
namespace {

/// Takes the first line off `text`. The rest of an overlong line is the next one.
std::string_view ReadMenuLine(std::string_view& text) {
    constexpr size_t kLongestLine = 2052;
    constexpr std::string_view kLineEnds = "\n\x1A";
    std::string_view line = text.substr(0, kLongestLine);
    line = line.substr(0, line.find_first_of(kLineEnds));
    text.remove_prefix(line.size());
    if (!text.empty() && kLineEnds.find(text[0]) != npos) text.remove_prefix(1);
    return line;
}

bool IsSkippableMenuLine(std::string_view line) {
    line = TrimLeft(line);
    return line.empty() || line[0] == '\'' || line[0] == ';';
}

int LevelOf(std::string_view line) {
    const size_t spaces = line.find_first_not_of(' ');
    return spaces >= kMenuLevels || line[spaces] == '\t' ? kMenuLevels : static_cast<int>(spaces);
}

std::string HelpVariable(char kind, const MenuLoadState& state, uint32_t number) {
    return std::string{'%', kind, static_cast<char>('A' + state.SetIndex)} + IntToText(number);
}

}  // namespace

bool MenuReporter::MenuErrorBox(MessageId message) const {
    constexpr size_t kLongestMessage = 127;
    std::string text(Cut<char>(LoadText(message), kLongestMessage));
    if (text.empty()) text = Format("Undefined error code -> %03d", Number(message));
    MessageBoxOrLog(Context, Owner, text, Caption, MB_OK | MB_SETFOREGROUND);
    return false;
}

void MenuReporter::ShowLine(std::string_view line, MessageId title) const {
    MessageBoxOrLog(Context, Owner, std::string(line), LoadText(title), MB_OK | MB_SETFOREGROUND);
}

DosTime LastWriteOf(HANDLE file) {
    FILETIME written{};
    DosTime time;
    if (GetFileTime(file, nullptr, nullptr, &written)) FileTimeToDosDateTime(&written, &time.Date, &time.Time);
    return time;
}

std::optional<std::string> ReadMenuFile(const MenuReporter& reporter, HANDLE file, const std::string& path,
                                        MessageId noMemory, MessageId readFailed) try {
    const auto bytes = ReadWholeFile(file);
    if (bytes && IsEncodedScript(*bytes) && !VerifyEncodedScript(reporter.Context, path)) return std::nullopt;
    auto text = bytes ? DecodeScript(*bytes) : std::nullopt;
    if (!text) {
        reporter.MenuErrorBox(bytes ? Label::ScriptConversionFailed : readFailed);
        return std::nullopt;
    }

    NormalizeLineEnds(*text);
    if (const auto failure = ExpandIncludes(*text, path, DirectoryOfScript(path))) {
        reporter.MenuErrorBox(failure->Reason);
        return std::nullopt;
    }
    return text;
} catch (const std::bad_alloc&) {
    reporter.MenuErrorBox(noMemory);
    return std::nullopt;
}

std::optional<MenuLine> MenuLines::Next() {
    while (!rest_.empty()) {
        const std::string_view line = ReadMenuLine(rest_);
        if (IsSkippableMenuLine(line)) continue;
        last_ = line;
        std::string_view ahead = rest_;
        return MenuLine{line, ReadMenuLine(ahead), LevelOf(line)};
    }
    return std::nullopt;
}

std::optional<MessageId> MenuPosition::Objection(const MenuLine& line) const {
    constexpr MessageId kAfterTitle[] = {Label::MenuAfterTitle0, Label::MenuAfterTitle1, Label::MenuAfterTitle2,
                                         Label::MenuAfterTitle3};
    constexpr MessageId kAfterCode[] = {Label::MenuAfterCode0, Label::MenuAfterCode1, Label::MenuAfterCode2,
                                        Label::MenuAfterCode3};
    const bool atStart = Level == kBeforeTitles;
    if (!line.IsTitle() || (InCode && !atStart ? line.Level <= Level : line.Level == Level + 1)) return std::nullopt;
    return atStart ? Label::MenuNeedsFirstTitle : InCode ? kAfterCode[Level] : kAfterTitle[Level];
}

std::string HelpVariable(const MenuLoadState& state, uint16_t command) {
    return HelpVariable('M', state, command);
}

std::string HelpVariable(const MenuLoadState& state, HMENU popup) {
    return HelpVariable('P', state, HandleToInt(popup));
}

}  // namespace zor
