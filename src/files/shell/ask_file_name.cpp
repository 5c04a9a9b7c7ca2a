// AskFileName: the system's open and save dialogs.
#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "files/directories.h"
#include "files/names.h"
#include "files/shell/messages.h"
#include "interaction/dialog_support.h"
#include "interaction/event_sound.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

enum class Asking : uint32_t { Save, Open, OpenSeveral, SaveWithoutQuestion };

constexpr size_t kNamesRoom = 2048;

UINT_PTR CALLBACK FileDlgHookProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (Platform.HasNewShell) {
        const bool ready = message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE;
        if (ready) CenterWindow(GetParent(window));
        return FALSE;
    }
    if (message != WM_INITDIALOG) return FALSE;
    CenterWindow(window);
    return TRUE;
}

DWORD DialogFlags(Asking asking) {
    DWORD flags = OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    if (Platform.HasNewShell) flags |= OFN_EXPLORER;
    if (asking == Asking::Open || asking == Asking::OpenSeveral) flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (asking == Asking::OpenSeveral) flags |= OFN_ALLOWMULTISELECT;
    if (asking == Asking::Save) flags |= OFN_OVERWRITEPROMPT;
    return flags;
}

/// "Text|*.txt" with a terminator behind each field; nothing when a description lacks its mask.
template <typename Char>
std::optional<String<Char>> FilterOf(View<Char> types) {
    String<Char> filter;
    size_t fields = 0;
    for (size_t start = 0; start < types.size(); ++fields) {
        const size_t end = std::min(FindChar(types, '|', start), types.size());
        filter.append(types.substr(start, end - start)).push_back(Char{});
        start = end + 1;
    }
    if (fields % 2 != 0) return std::nullopt;
    return filter;
}

template <typename Char>
String<Char> ShortFormOf(const String<Char>& path) {
    Char shortPath[MAX_PATH];
    const DWORD length = ForChar<Char>(GetShortPathNameA, GetShortPathNameW)(path.c_str(), shortPath, MAX_PATH);
    return length > 0 && length < MAX_PATH ? String<Char>(shortPath) : path;
}

/// The folder that the dialog opens in; none when the dialog cannot take it. Wine's dialog reads the full
/// path of an existing folder, with "\*" behind it, into MAX_PATH characters, and when that does not fit
/// it writes through a pointer that was never set (Windows promises nothing past MAX_PATH either). So the
/// full path, which follows from the current directory when the folder is relative or not given, must leave
/// room for those two characters, whether or not the folder exists: Wine finds a file by the first 255 bytes
/// of a longer name.
template <typename Char>
std::optional<String<Char>> InitialFolder(View<Char> given, Asking asking) {
    constexpr size_t kRootLength = 3, kLongestFullPath = kMaxPath - 2;
    String<Char> folder = given.empty() ? GetCurDir<Char>() : String<Char>(Cut(given, kMaxPath));
    if (folder.size() > kRootLength) folder.resize(WithoutSeparator<Char>(folder).size());
    const DWORD needed = ForChar<Char>(GetFullPathNameA, GetFullPathNameW)(folder.c_str(), 0, nullptr, nullptr);
    if (!folder.empty() && (needed == 0 || !FitsLimit(ExpandFullPath<Char>(folder), kLongestFullPath)))
        return std::nullopt;
    return asking == Asking::OpenSeveral && !Platform.HasNewShell ? ShortFormOf(folder) : folder;
}

/// The dialog answers with one full path, or a folder and names in it. The old style parts them with blanks.
template <typename Char>
std::vector<String<Char>> SplitAnswer(const Char* answer) {
    String<Char> oldStyle;
    if (!Platform.HasNewShell) {
        oldStyle.assign(answer).push_back(Char{});
        std::ranges::replace(oldStyle, Char{' '}, Char{});
        answer = oldStyle.c_str();
    }
    std::vector<String<Char>> parts;
    for (; *answer; answer += parts.back().size() + 1) parts.emplace_back(answer);
    return parts;
}

template <typename Char>
String<Char> ListOfChosen(InterpreterContext& context, const Char* answer) try {
    const auto longForm = [](const String<Char>& path) {
        return Platform.HasNewShell ? path : GetLongPathFromShort<Char>(path).value_or(path);
    };
    const auto parts = SplitAnswer(answer);
    if (parts.empty()) return {};
    if (parts.size() == 1) return longForm(parts[0]);
    if (!ChangeDir(context, Platform.HasNewShell ? parts[0] : ShortFormOf(parts[0]))) return {};

    String<Char> list;
    for (const String<Char>& name : std::span(parts).subspan(1)) {
        if (!list.empty())
            list += ForChar<Char>(context.Settings.FileListDelimiter, context.Settings.FileListDelimiterW);
        list += longForm(ExpandFullPath<Char>(name));
    }
    return list;
} catch (const std::bad_alloc&) {
    return context.Fail(Error::VerInfoOutOfMemory);
}

template <typename Char>
String<Char> DoAskFileName(InterpreterContext& context, Text<Char> title, Text<Char> givenFolder, Text<Char> types,
                           Text<Char> defaultName, Asking asking) {
    if (asking > Asking::SaveWithoutQuestion) return context.Fail(Error::FileDialogFlag);
    const auto filter = FilterOf(types);
    if (!filter) return context.Fail(Error::FileDialogTypes);
    const auto folder = InitialFolder(givenFolder, asking);
    if (!folder) return context.Fail(Error::FileDialogFailed);
    // Copies, because script code that runs while the dialog is open can move the arguments' texts.
    const String<Char> caption(title), proposal(defaultName);
    std::array<Char, kNamesRoom + 2> names;

    TypeForChar<Char, OPENFILENAMEA, OPENFILENAMEW> request{};
    request.lStructSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof request.lpTemplateName;  // Windows 95's
    request.hwndOwner = context.Host.HostWindow;
    request.lpstrFilter = filter->empty() ? nullptr : filter->c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = names.data();
    request.nMaxFile = kNamesRoom;
    request.lpstrInitialDir = folder->c_str();
    request.lpstrTitle = caption.c_str();
    request.lpfnHook = FileDlgHookProc;
    request.Flags = DialogFlags(asking);

    ForceForeground(context, context.Host.MainWindow);
    const InputAllowed input(context);
    if (context.Settings.SoundsEnabled) PlayEventSound(context, "SystemQuestion");

    const auto show = request.Flags & OFN_FILEMUSTEXIST ? ForChar<Char>(GetOpenFileNameA, GetOpenFileNameW)
                                                        : ForChar<Char>(GetSaveFileNameA, GetSaveFileNameW);
    DWORD error;
    do {
        names.fill(Char{});
        XStrCopy(names.data(), proposal, kNamesRoom);
        if (show(&request)) return asking == Asking::OpenSeveral ? ListOfChosen(context, names.data()) : names.data();
        error = CommDlgExtendedError();
    } while (asking == Asking::OpenSeveral && error == FNERR_BUFFERTOOSMALL);
    return context.Fail(error != 0 ? Error::FileDialogFailed : Error::Cancelled);
}

}  // namespace

BUILTIN(AskFileName, ByPlatform<TWINS(DoAskFileName)>);

}  // namespace zor
