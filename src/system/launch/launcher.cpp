#include "system/launch/launcher.h"

#include <shellapi.h>

#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/errors.h"
#include "engine/texts.h"
#include "files/shell/shortcuts.h"
#include "system/launch/messages.h"
#include "system/launch/registrations.h"

namespace zor {
namespace {

constexpr size_t kMaxExplanation = 8392;
/// The shell does not tell a process's id.
constexpr DWORD kStartedByShell = 1;

/// The errors after which the name may still mean a data file or a shortcut.
bool IsNoProgram(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_BAD_EXE_FORMAT;
}

template <typename Char>
String<Char> Quoted(View<Char> path) {
    return path.starts_with('"') ? String<Char>(path) : Char('"') + String<Char>(path) + Char('"');
}

template <typename Char>
String<Char> Joined(String<Char> command, std::type_identity_t<View<Char>> arguments) {
    if (!arguments.empty()) command.append(1, ' ').append(arguments);
    return command;
}

/// Puts a list of folders in front of PATH for as long as it lives.
template <typename Char>
class [[nodiscard]] PathPrefix {
public:
    explicit PathPrefix(std::optional<String<Char>> folders) {
        const auto read = ForChar<Char>(GetEnvironmentVariableA, GetEnvironmentVariableW);
        String<Char> path(folders ? read(kName, nullptr, 0) : 0, 0);
        if (path.empty()) return;
        path.resize(read(kName, path.data(), path.size()));

        if (!folders->ends_with(';')) *folders += ';';
        if (StartsWithNoCase<Char>(path, *folders)) return;
        const String<Char> joined = *folders + path.substr(path.starts_with(';') ? 1 : 0);
        // A longer variable is not set safely; the program then gets the PATH as it is.
        if (!FitsLimit(joined, kMaxLongText)) return;
        Write(joined);
        original_ = std::move(path);
    }
    PathPrefix(const PathPrefix&) = delete;
    ~PathPrefix() {
        if (original_) Write(*original_);
    }

private:
    static constexpr const Char* kName = LITERAL(Char, "PATH");
    static void Write(const String<Char>& path) {
        ForChar<Char>(SetEnvironmentVariableA, SetEnvironmentVariableW)(kName, path.c_str());
    }

    std::optional<String<Char>> original_;
};

/// The system's text for an error, some of which name the command. Empty when there is none.
template <typename Char>
String<Char> SystemExplanation(DWORD error, const String<Char>& command) {
    constexpr size_t kMostInserts = 99;
    std::array<uintptr_t, kMostInserts> inserts;
    inserts.fill(reinterpret_cast<uintptr_t>(LITERAL(Char, "")));
    inserts[0] = reinterpret_cast<uintptr_t>(command.c_str());

    String<Char> text(kMaxExplanation, 0);
    text.resize(ForChar<Char>(FormatMessageA, FormatMessageW)(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, error, 0, text.data(), text.size(),
        reinterpret_cast<va_list*>(inserts.data())));
    while (text.ends_with('\r') || text.ends_with('\n')) text.pop_back();
    return text;
}

template <typename Char>
class Launcher {
public:
    Launcher(InterpreterContext& context, const LaunchRequest<Char>& request) : context_(context), request_(request) {}

    Launch Run() {
        if (TryAppPaths() || TryAsGiven() || TryUnquoted() || TryOpenCommand() || TryShortcut())
            return std::move(last_);

        context_.Fail(Error::LaunchFailed);
        if (context_.Errors.Mode != ErrorMode::Off) Explain();
        return {};
    }

private:
    /// What is kept of an attempt, for the explanation.
    struct Attempt {
        DWORD ErrorCode = ERROR_SUCCESS;
        String<Char> Command;
    };

    bool Keep(Attempt& attempt, String<Char> command, Launch launch) {
        attempt = {launch.ErrorCode, std::move(command)};
        last_ = std::move(launch);
        return last_.Started;
    }

    bool Start(Attempt& attempt, const String<Char>& command, Text<Char> directory, int show) {
        return Keep(attempt, command, CreateLaunchProcess(context_, command, directory, show, request_.Logon));
    }

    bool Start(Attempt& attempt, const String<Char>& command) {
        return Start(attempt, command, request_.Directory, request_.Show);
    }

    bool TryAppPaths() {
        const auto path = LookupAppPath(request_.Program);
        if (!path) return false;
        const PathPrefix<Char> prefix(LookupAppSearchPath(request_.Program));
        return Start(appPaths_, Joined(Quoted<Char>(*path), request_.Parameters));
    }

    /// A registered program whose command is too long must not give way to another of the same name.
    bool TryAsGiven() {
        return last_.ErrorCode != kCommandTooLong &&
               Start(asGiven_, Joined(Quoted<Char>(request_.Program), request_.Parameters));
    }

    /// Windows NT 3 may not find a quoted program.
    bool TryUnquoted() {
        return !Platform.HasNewShell && last_.ErrorCode == ERROR_FILE_NOT_FOUND && !request_.Program.starts_with('"') &&
               Start(unquoted_, Joined(request_.Program.str(), request_.Parameters));
    }

    bool TryOpenCommand() {
        if (last_.ErrorCode != ERROR_BAD_EXE_FORMAT || Extension().empty()) return false;
        const auto registered = GetOpenCommand(Char('.') + String<Char>(Extension()));
        const String<Char> command = registered ? FillOpenCommand(*registered) : AskShellForHandler();
        return !command.empty() && Start(openCommand_, command);
    }

    String<Char> FillOpenCommand(View<Char> command) const {
        const size_t end = command.starts_with('"') ? EndOfWord(command) : std::min(command.find(' '), command.size());
        const View<Char> pattern = TrimLeft(command.substr(end));
        const bool namesFile = pattern.find(LITERAL(Char, "%1")) != npos;
        return Joined(String<Char>(command.substr(0, end)),
                      namesFile ? ExpandOpenCommand<Char>(pattern, request_.Program, request_.Parameters)
                                : Quoted<Char>(request_.Program));
    }

    String<Char> AskShellForHandler() const {
        const auto find = SystemFunction<TypeForChar<Char, decltype(FindExecutableA), decltype(FindExecutableW)>>(
            "SHELL32.DLL", ForChar<Char>("FindExecutableA", "FindExecutableW"));
        Char handler[kMaxTextLength] = {};
        if (!find || !ShellSucceeded(find(request_.Program.c_str(), OrNull(request_.Directory), handler)) ||
            !handler[0])
            return {};
        return Joined(Joined(Quoted<Char>(handler), Quoted<Char>(request_.Program)), request_.Parameters);
    }

    bool TryShortcut() {
        if (!Platform.HasNewShell || !IsNoProgram(last_.ErrorCode)) return false;
        const auto found = SearchFile<Char>(request_.Program, nullptr, LITERAL(Char, ".LNK"));
        if (!found) return false;
        const String<Char>& path = *found;
        if (RunShortcut(path)) return true;

        // The shell would start the program as the caller, whoever was asked for.
        if (request_.Logon || context_.Host.UserToken || last_.ErrorCode == kCommandTooLong) return false;
        return Keep(shortcut_, path, OpenWithShell(path.c_str()));
    }

    /// What the shortcut says holds over what the script asked for.
    bool RunShortcut(Text<Char> path) {
        // Arguments that fill this room make a command that is refused, so that cut ones never run.
        const auto link = ReadShortcut(Convert<wchar_t, Char>(path), kMaxCommandLine);
        shortcutUnreadable_ = !link || link->Target.empty();
        if (shortcutUnreadable_) return false;

        const auto convert = [&](const std::string& own, Text<Char> otherwise) {
            return own.empty() ? otherwise.str() : Convert<Char, char>(own, context_.Settings.ContextCodePage);
        };
        AnnounceLaunch(context_, link->Show);
        const auto command =
            Joined(Quoted<Char>(convert(link->Target, {})), convert(link->Arguments, request_.Parameters));
        return Start(shortcut_, command, convert(link->Directory, request_.Directory), link->Show);
    }

    Launch OpenWithShell(const Char* path) const {
        const auto execute = SystemFunction<TypeForChar<Char, decltype(ShellExecuteExA), decltype(ShellExecuteExW)>>(
            "SHELL32.DLL", ForChar<Char>("ShellExecuteExA", "ShellExecuteExW"));
        if (!execute) return {.ErrorCode = ERROR_CALL_NOT_IMPLEMENTED};

        TypeForChar<Char, SHELLEXECUTEINFOA, SHELLEXECUTEINFOW> info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.hwnd = context_.Host.HostWindow;
        info.lpFile = path;
        info.lpParameters = request_.Parameters.c_str();
        info.lpDirectory = request_.Directory.c_str();
        info.nShow = request_.Show;
        if (!execute(&info)) return {.ErrorCode = GetLastError()};
        return {.Started = true, .Process = OwnedHandle(info.hProcess), .ProcessId = kStartedByShell};
    }

    View<Char> Extension() const { return SplitPath<Char>(request_.Program).Extension; }

    /// The attempt whose failure says most about what the script meant.
    const Attempt& MostTelling() const {
        const auto saysMore = [](const Attempt& attempt) {
            return attempt.ErrorCode && !IsNoProgram(attempt.ErrorCode);
        };
        if (openCommand_.ErrorCode) return openCommand_;
        if (saysMore(asGiven_)) return asGiven_;
        if (saysMore(unquoted_)) return unquoted_;
        if (EqualNoCase(Extension(), LITERAL(Char, "LNK"))) return shortcut_;
        return appPaths_.Command.empty() ? asGiven_ : appPaths_;
    }

    void Explain() const {
        const Attempt& attempt = MostTelling();
        String<Char> message;
        if (&attempt == &shortcut_ && shortcutUnreadable_) {
            message = LoadText<Char>(context_, Hint::InvalidShortcut);
        } else if (attempt.ErrorCode) {
            message = SystemExplanation(attempt.ErrorCode, attempt.Command);
        }
        if (message.empty()) return;
        const String<Char> heading = LoadText<Char>(context_, Hint::LaunchErrorHeading);
        AppendExtraErrorInfo(context_, heading + LITERAL(Char, "\n\n    ") + message);
    }

    InterpreterContext& context_;
    const LaunchRequest<Char>& request_;
    Attempt appPaths_, asGiven_, unquoted_, openCommand_, shortcut_;
    bool shortcutUnreadable_ = false;
    Launch last_;
};

}  // namespace

template <typename Char>
Launch LaunchProgram(InterpreterContext& context, const LaunchRequest<Char>& request) {
    return Launcher<Char>(context, request).Run();
}

template Launch LaunchProgram(InterpreterContext&, const LaunchRequest<char>&);
template Launch LaunchProgram(InterpreterContext&, const LaunchRequest<wchar_t>&);

}  // namespace zor
