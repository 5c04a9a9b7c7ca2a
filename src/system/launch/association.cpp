#include "system/launch/association.h"

#include "base/paths.h"
#include "engine/pump.h"
#include "system/launch/messages.h"
#include "system/launch/process.h"
#include "system/launch/registrations.h"

namespace zor {
namespace {

constexpr size_t kLongestExtensionKey = 4;
constexpr size_t kShortestAssociation = 6;
constexpr DWORD kCursorPause = 20;

bool IsProgramExtension(std::string_view extension) {
    constexpr std::string_view kExtensions[] = {"EXE", "COM", "BAT", "PIF"};
    return std::ranges::any_of(kExtensions, [&](std::string_view each) { return EqualNoCase(extension, each); });
}

std::string ReadAssociation(std::string_view key) {
    char value[kMaxTextLength + 1];
    return {value, GetProfileStringA("EXTENSIONS", std::string(key).c_str(), "", value, sizeof value)};
}

/// An entry such as "notepad.exe ^.txt". The one named "*" serves all extensions that have none.
std::string AssociationFor(std::string_view extension) {
    const std::string own = ReadAssociation(Cut(extension, kLongestExtensionKey));
    if (!own.empty()) return own;
    const std::string general = ReadAssociation("*");
    return general.empty() ? general : general + " ^." + std::string(extension);
}

/// All that follows the first dot of the handler's file name, less further dots, must make a program's extension.
bool IsProgramHandler(std::string_view handler) {
    const std::string_view name = handler.substr(FindLastChar(handler, '\\') + 1);
    std::string extension(name.substr(std::min(name.find('.'), name.size())));
    std::erase(extension, '.');
    return IsProgramExtension(extension);
}

/// Puts quotes round every word that names the data file and has none.
void QuoteFileWords(std::string& command) {
    for (size_t at = 0; at < command.size(); at = EndOfWord<char>(command, at) + 1) {
        const std::string word = command.substr(at, EndOfWord<char>(command, at) - at);
        if (FindChar<char>(word, '^') != npos && word.find('"') == npos)
            command.replace(at, word.size(), '"' + word + '"');
    }
}

/// A name that came in quotes is passed on in quotes.
std::optional<std::string> DataFileCommand(std::string_view stem, std::string_view extension, bool quoted) {
    std::string command = AssociationFor(extension);
    if (command.size() < kShortestAssociation) return std::nullopt;
    if (quoted) QuoteFileWords(command);
    for (size_t at = 0; (at = FindChar<char>(command, '^', at)) != npos; at += stem.size())
        command.replace(at, 1, stem);

    const std::string_view trimmed = TrimLeft<char>(command);
    if (!IsProgramHandler(trimmed.substr(0, trimmed.find(' ')))) return std::nullopt;
    return std::string(trimmed);
}

void ChangeCursor(InterpreterContext& context, HCURSOR cursor) {
    context.Run.CurrentCursor = cursor;
    TimedWait(context, kCursorPause);
    PumpMessages(context);
    SetCursor(cursor);
}

bool StartProgram(InterpreterContext& context, const std::string& command, int show) {
    AnnounceLaunch(context, show);
    const Launch launch = CreateLaunchProcess<char>(context, command, {}, show);
    AwaitLaunch(context, launch, false);
    return launch.Started;
}

}  // namespace

std::optional<std::string> AssociatedCommand(std::string_view file, bool isProgram) {
    const std::string_view word = file.substr(0, EndOfWord(file));
    const bool quoted = word.size() > 1 && word.starts_with('"') && word.ends_with('"');
    const std::string_view name = quoted ? word.substr(1, word.size() - 2) : word;
    const std::string_view extension = SplitPath(name).Extension;
    if (IsProgramExtension(extension)) return std::string(file);

    const bool hasDot = SplitPath(name).Name.find('.') != npos;
    const std::string_view stem = hasDot ? name.substr(0, name.rfind('.')) : name;
    if (!extension.empty() || !isProgram) return DataFileCommand(hasDot || quoted ? stem : file, extension, quoted);

    const std::string quote = quoted ? "\"" : "";
    return quote + std::string(stem) + ".EXE" + quote + std::string(file.substr(word.size()));
}

bool RunFileByAssociation(InterpreterContext& context, int show, std::string_view file, bool isProgram) {
    if (file.empty()) return false;
    const auto command = AssociatedCommand(file, isProgram);
    if (!command) return context.Fail(Error::NoProgramForDataFile);

    const HCURSOR usual = context.Run.CurrentCursor;
    ChangeCursor(context, LoadCursor(nullptr, IDC_WAIT));
    const bool started = StartProgram(context, *command, show);
    ChangeCursor(context, usual);
    if (!started) return context.Fail(Error::LaunchFailed);
    return true;
}

}  // namespace zor
