// AskDirectory: the shell's folder browser.
#include <shlobj.h>

#include "base/com_ptr.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/shell/messages.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

enum BrowseFlag : uint32_t {
    kEditBox = 1,
    kConfirmMissing = 2,
    kNewStyle = 4,
    kNoNewFolderButton = 8,
    kHideCriticalErrors = 16,
};

constexpr size_t kMaxTypedPath = 1279;  // without its closing backslash
constexpr int kCloseDialog = 0, kKeepDialogOpen = 1;

void FreePidl(LPITEMIDLIST item) {
    ComPtr<IMalloc> allocator;
    if (SUCCEEDED(SHGetMalloc(allocator.put()))) allocator->Free(item);
}
using OwnedPidl = Owned<LPITEMIDLIST, FreePidl>;

OwnedPidl ParseItem(std::wstring name) {
    ComPtr<IShellFolder> desktop;
    LPITEMIDLIST item = nullptr;
    ULONG eaten = 0;
    if (name.empty() || FAILED(SHGetDesktopFolder(desktop.put()))) return {};
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &item, nullptr))) return {};
    return OwnedPidl(item);
}

/// What an item leads to; empty for one that is no shortcut.
OwnedPidl GetLinkTargetPidl(LPCITEMIDLIST item) {
    const auto bindToParent = SystemFunction<decltype(SHBindToParent)>("SHELL32.DLL", "SHBindToParent");
    ComPtr<IShellFolder> parent;
    ComPtr<IShellLinkA> link;
    LPCITEMIDLIST child = nullptr;
    LPITEMIDLIST target = nullptr;
    if (!Platform.IsWin2000OrLater || !bindToParent ||
        FAILED(bindToParent(item, IID_IShellFolder, parent.put_void(), &child)) ||
        FAILED(parent->GetUIObjectOf(nullptr, 1, &child, IID_IShellLinkA, nullptr, link.put_void())) ||
        FAILED(link->GetIDList(&target))) {
        return {};
    }
    return OwnedPidl(target);
}

template <typename Char>
auto* BrowseEntry() {
    if constexpr (kIsWide<Char>) {
        return SystemFunction<decltype(SHBrowseForFolderW)>("SHELL32.DLL", "SHBrowseForFolderW");
    } else {
        return SHBrowseForFolderA;
    }
}

template <typename Char>
auto* PathEntry() {
    if constexpr (kIsWide<Char>) {
        return SystemFunction<decltype(SHGetPathFromIDListW)>("SHELL32.DLL", "SHGetPathFromIDListW");
    } else {
        return SHGetPathFromIDListA;
    }
}

/// Empty for an item outside the file system.
template <typename Char>
String<Char> GetPathFromPidl(LPCITEMIDLIST item) {
    if (!item) return {};
    const OwnedPidl target = kIsWide<Char> ? GetLinkTargetPidl(item) : OwnedPidl();
    Char path[MAX_PATH] = {};
    return PathEntry<Char>()(target ? target.get() : item, path) ? String<Char>(path) : String<Char>();
}

HWND FindEditBox(HWND dialog) {
    return FindWindowExA(dialog, nullptr, "EDIT", nullptr);
}

/// What the browser's callback knows, and what it does.
template <typename Char>
struct BrowseState {
    InterpreterContext& Context;
    const String<Char> StartFolder, ConfirmCaption;
    const bool Confirm, NewStyle;
    std::optional<HWND> EditBox{};  // nothing until it has been looked for
    String<Char> Selected{};        // empty when the selection is no existing folder
    String<Char> Typed{};

    static LRESULT Send(HWND dialog, UINT ansi, UINT wide, WPARAM wParam, const void* lParam) {
        return ForChar<Char>(SendMessageA, SendMessageW)(dialog, ForChar<Char>(ansi, wide), wParam,
                                                         reinterpret_cast<LPARAM>(lParam));
    }

    /// The browser copies the selection's name into the box, where it would pass for a typed one.
    void ClearEditBox() const {
        if (EditBox && *EditBox) SetWindowTextA(*EditBox, NewStyle ? " " : "");
    }

    void Start(HWND dialog) const {
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        if (const OwnedPidl item = ParseItem(Convert<wchar_t, Char>(StartFolder))) {
            Send(dialog, BFFM_SETSELECTIONA, BFFM_SETSELECTIONW, FALSE, item.get());
        } else if (!StartFolder.empty()) {
            Send(dialog, BFFM_SETSELECTIONA, BFFM_SETSELECTIONW, TRUE, StartFolder.c_str());
        }
        if (NewStyle) ClearEditBox();
    }

    void Select(HWND dialog, LPCITEMIDLIST item) {
        Selected = GetPathFromPidl<Char>(item);
        if (!Selected.empty() && !DirExists<Char>(Selected)) Selected.clear();
        if (!EditBox) EditBox = FindEditBox(dialog);
        ClearEditBox();
        Send(dialog, BFFM_SETSTATUSTEXTA, BFFM_SETSTATUSTEXTW, 0, Selected.c_str());
        SendMessageA(dialog, BFFM_ENABLEOK, 0, !Selected.empty());
    }

    String<Char> PathOfTyped(View<Char> text) const {
        if (NewStyle && text.starts_with(' ')) text.remove_prefix(1);
        if (NewStyle && text.ends_with(' ')) text.remove_suffix(1);
        if (HasDrive(text)) return String<Char>(text);

        const bool rooted = text.size() >= 2 && text[0] == '\\';
        if ((rooted || text.starts_with('.')) &&
            ForChar<Char>(SetCurrentDirectoryA, SetCurrentDirectoryW)(Selected.c_str())) {
            return ExpandFullPath(text);
        }
        // With no folder selected the backslash still counts: it may be the first of a share's two.
        return (Selected.empty() ? String<Char>(1, '\\') : WithBackslash<Char>(Selected))
            .append(text.substr(rooted ? 1 : 0));
    }

    int Validate(Text<Char> text) {
        Typed.clear();
        const String<Char> path = PathOfTyped(text);
        if (path.size() > kMaxTypedPath) return kKeepDialogOpen;
        if (Confirm && !DirExists<Char>(path)) {
            const int answer = ForChar<Char>(MessageBoxA, MessageBoxW)(nullptr, path.c_str(), ConfirmCaption.c_str(),
                                                                       MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDNO) return kKeepDialogOpen;
            if (answer == IDCANCEL) Context.Fail(Error::Cancelled);
        }
        Typed = path;
        return kCloseDialog;
    }
};

template <typename Char>
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM argument, LPARAM data) {
    auto& state = *reinterpret_cast<BrowseState<Char>*>(data);
    return Guarded(state.Context, [&] {
        if (message == ForChar<Char>(UINT{BFFM_VALIDATEFAILEDA}, UINT{BFFM_VALIDATEFAILEDW})) {
            return state.Validate(reinterpret_cast<const Char*>(argument));
        }
        if (message == BFFM_INITIALIZED) state.Start(dialog);
        if (message == BFFM_SELCHANGED) state.Select(dialog, reinterpret_cast<LPCITEMIDLIST>(argument));
        return 0;
    });
}

template <typename Char>
String<Char> StartFolderOf(View<Char> given) {
    const View<Char> folder = Cut(given, MAX_PATH - 1);
    const bool isRoot = IsDriveRoot(folder) || folder == LITERAL(Char, "\\");
    return String<Char>(isRoot ? folder : WithoutSeparator(folder));
}

UINT BrowserFlags(uint32_t flags, bool newStyle) {
    UINT browserFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    if (flags & kEditBox) browserFlags |= BIF_EDITBOX | BIF_VALIDATE;
    if (flags & kNoNewFolderButton) browserFlags |= BIF_NONEWFOLDERBUTTON;
    if (newStyle) browserFlags |= BIF_NEWDIALOGSTYLE;
    return browserFlags;
}

template <typename Char>
String<Char> DoAskDirectory(InterpreterContext& context, Text<Char> prompt, Text<Char> root, Text<Char> startFolder,
                            Text<Char> confirmCaption, uint32_t flags) {
    if (!Platform.HasNewShell) return context.Fail(Error::FolderDialogNeedsNewShell);
    const auto browse = BrowseEntry<Char>();
    if (kIsWide<Char> && !(BrowseEntry<wchar_t>() && PathEntry<wchar_t>())) {
        return context.Fail(Error::FolderDialogEntryPoints);
    }

    const bool newStyle =
        (flags & kNewStyle) && (Platform.IsWinMe || Platform.IsWin2000OrLater) && SUCCEEDED(CoInitialize(nullptr));
    const ScopeExit uninitialize([&] {
        if (newStyle) CoUninitialize();
    });
    BrowseState<Char> state{context, StartFolderOf(startFolder), confirmCaption.str(), (flags & kConfirmMissing) != 0,
                            newStyle};
    const OwnedPidl rootItem = ParseItem(Convert<wchar_t, Char>(root));
    const String<Char> title(prompt);

    TypeForChar<Char, BROWSEINFOA, BROWSEINFOW> request{};
    request.pidlRoot = rootItem.get();
    request.lpszTitle = title.empty() ? nullptr : title.c_str();
    request.ulFlags = BrowserFlags(flags, newStyle);
    request.lpfn = BrowseCallback<Char>;
    request.lParam = reinterpret_cast<LPARAM>(&state);

    const InputAllowed input(context);
    std::optional<CriticalErrorsHidden> hidden;
    if (flags & kHideCriticalErrors) hidden.emplace();
    const OwnedPidl chosen(browse(&request));

    if (context.Failed()) return {};
    if (!state.Typed.empty()) return WithBackslash<Char>(state.Typed);
    if (!chosen) return context.Fail(Error::Cancelled);
    const String<Char> path = GetPathFromPidl<Char>(chosen.get());
    return WithBackslash<Char>(path.empty() ? state.Selected : path);
}

}  // namespace

BUILTIN(AskDirectory, ByPlatform<TWINS(DoAskDirectory)>);

}  // namespace zor
