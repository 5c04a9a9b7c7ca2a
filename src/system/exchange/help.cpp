#include "system/exchange/help.h"

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "system/exchange/messages.h"

namespace zor {
namespace {

enum class HelpData { None, Number, Text };

struct HelpCommand {
    std::string_view Word;
    UINT Command;
    HelpData Data;
};

constexpr HelpCommand kHelpCommands[] = {
    {"CONTENTS", HELP_CONTENTS, HelpData::None},
    {"KEY", HELP_KEY, HelpData::Text},
    {"PARTIALKEY", HELP_PARTIALKEY, HelpData::Text},
    {"COMMAND", HELP_COMMAND, HelpData::Text},
    {"QUIT", HELP_QUIT, HelpData::None},
    {"HELPONHELP", HELP_HELPONHELP, HelpData::None},
    {"CONTEXT", HELP_CONTEXT, HelpData::Number},
};

bool ShowHtmlHelp(const InterpreterContext& context, Text<char> file, Text<char> topic) {
    constexpr size_t kLongestAddress = 1280;
    constexpr intptr_t kHighestErrorCode = 32;
    const std::string address(
        Cut<char>(topic.empty() ? file.str() : file.str() + "::/" + topic.str(), kLongestAddress));
    const HINSTANCE outcome =
        HtmlHelpStartEntry(context.Host.HostWindow, nullptr, "HH.EXE", address.c_str(), nullptr, SW_SHOW);
    return reinterpret_cast<intptr_t>(outcome) > kHighestErrorCode;
}

bool DoWinHelp(InterpreterContext& context, Text<char> file, Text<char> word, Text<char> parameter) {
    if (EqualNoCase(word, "HTML")) return ShowHtmlHelp(context, file, parameter);
    const auto* command =
        std::ranges::find_if(kHelpCommands, [word](const HelpCommand& row) { return EqualNoCase(word, row.Word); });
    if (command == std::end(kHelpCommands)) return context.Fail(Error::BadWinHelpCommand);

    // The help engine is handed the file and the text, as ANSI bytes, in one message whose offsets count up to
    // 65,535 bytes; so here the bytes are counted.
    if (file.size() > kMaxPath || parameter.size() > kMaxLongText) return false;
    ULONG_PTR data = 0;
    if (command->Data == HelpData::Number) data = static_cast<uint32_t>(TextToInt(parameter));
    if (command->Data == HelpData::Text) data = reinterpret_cast<ULONG_PTR>(parameter.c_str());
    return ClassicHelpEntry(context.Host.MainWindow, file.c_str(), command->Command, data);
}

}  // namespace

BUILTIN(WinHelp, Bind<DoWinHelp>);

}  // namespace zor
