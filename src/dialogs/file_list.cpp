#include "dialogs/file_list.h"

#include "base/paths.h"
#include "dialogs/control_text.h"
#include "files/directories.h"
#include "files/file_list.h"
#include "files/names.h"

namespace zor {
namespace {

constexpr wchar_t kAllFiles[] = L"*.*";

template <typename Char>
void AddEntry(HWND list, UINT message, const String<Char>& entry) {
    ForChar<Char>(SendMessageA, SendMessageW)(list, message, -1, reinterpret_cast<LPARAM>(entry.c_str()));
}

std::wstring EntryAt(HWND list, LRESULT index) {
    return ReceiveText(Send(list, LB_GETTEXTLEN, index), [&](void* buffer) { Send(list, LB_GETTEXT, index, buffer); });
}

/// Visits what the current directory holds for a mask, as far as the script wants to see hidden entries.
template <typename Char, typename Visit>
void ForEachEntry(const InterpreterContext& context, Text<Char> mask, Visit visit) {
    const DWORD unwanted = context.Settings.ListHiddenFiles ? 0 : FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    TypeForChar<Char, WIN32_FIND_DATAA, WIN32_FIND_DATAW> found;
    const OwnedFind search(ForChar<Char>(FindFirstFileA, FindFirstFileW)(mask.c_str(), &found));
    if (!search) return;
    do {
        if (found.dwFileAttributes & unwanted) continue;
        visit(String<Char>(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (ForChar<Char>(FindNextFileA, FindNextFileW)(search.get(), &found));
}

template <typename Char>
void AddDirectories(const InterpreterContext& context, HWND list) {
    ForEachEntry<Char>(context, LITERAL(Char, "*.*"), [&](const String<Char>& name, bool isDirectory) {
        if (isDirectory && name != LITERAL(Char, ".") && name != LITERAL(Char, ".."))
            AddEntry<Char>(list, LB_ADDSTRING, Char{'['} + name + Char{']'});
    });
    const String<Char> current = GetCurDir<Char>();
    const bool atRoot = !current.empty() && current.substr(1) == LITERAL(Char, ":\\");
    if (!atRoot) AddEntry<Char>(list, LB_ADDSTRING, LITERAL(Char, "[..]"));
}

void AddDrives(HWND list) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const UINT type = GetDriveTypeA(DriveRoot(letter).c_str());
        if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR)
            AddEntry(list, LB_INSERTSTRING, Format("[-%c-]", letter));
    }
}

/// Moves to the directory of `pathAndMask` and leaves only the mask there. With a list, the system fills that.
template <typename Char>
bool EnterDirectory(HWND dialog, String<Char>& pathAndMask, HWND list = nullptr, HWND label = nullptr) {
    constexpr UINT kEntries = DDL_DRIVES | DDL_DIRECTORY | DDL_READONLY | DDL_ARCHIVE;
    pathAndMask.append(MAX_PATH, 0);  // the mask that comes back can be longer than a bare directory's name
    const bool entered = ForChar<Char>(DlgDirListA, DlgDirListW)(dialog, pathAndMask.data(), GetDlgCtrlID(list),
                                                                 GetDlgCtrlID(label), kEntries);
    pathAndMask.resize(pathAndMask.find(Char{}));
    return entered;
}

template <typename Char>
bool DialogDirList(InterpreterContext& context, HWND list, HWND label, std::wstring& pathAndMask) {
    String<Char> mask = Convert<Char, wchar_t>(pathAndMask.empty() ? kAllFiles : pathAndMask);
    const bool entered = EnterDirectory(GetParent(list), mask);
    pathAndMask = Convert<wchar_t, Char>(mask);

    Send(list, LB_RESETCONTENT);
    ForEachEntry<Char>(context, mask, [&](const String<Char>& name, bool isDirectory) {
        if (!isDirectory && MatchFileSpec<Char>(context, name, mask)) AddEntry(list, LB_ADDSTRING, name);
    });
    AddDirectories<Char>(context, list);
    AddDrives(list);
    const String<Char> directory = GetCurDir<Char>();
    if (label) SetControlText(label, Convert<wchar_t, Char>(GetLongPathFromShort<Char>(directory).value_or(directory)));
    return entered;
}

bool DialogBoxDirList(InterpreterContext& context, HWND list, HWND label, std::wstring& pathAndMask) {
    if (Platform.IsWinNT) return EnterDirectory(GetParent(list), pathAndMask, list, label);

    const bool entered = DialogDirList<char>(context, list, label, pathAndMask);
    for (LRESULT index = Send(list, LB_GETCOUNT); index-- > 0;) {
        const std::wstring entry = EntryAt(list, index);
        if (entry.starts_with('.') || (entry.starts_with(L"[.") && entry != L"[..]"))
            Send(list, LB_DELETESTRING, index);
    }
    return entered;
}

}  // namespace

FileList::FileList(InterpreterContext& context, HWND list, HWND directoryLabel, HWND nameBox, std::wstring mask,
                   Listing listing)
    : context_(context),
      list_(list),
      directoryLabel_(directoryLabel),
      nameBox_(nameBox),
      listing_(listing),
      mask_(mask.empty() ? kAllFiles : std::move(mask)),
      previousMask_(mask_) {}

void FileList::Open() {
    SetControlText(nameBox_, mask_);
    if (List(mask_)) return;
    previousMask_ = kAllFiles;
    ListEverything();
}

void FileList::ChangeMask(std::wstring pathAndMask) {
    previousMask_ = std::exchange(mask_, std::move(pathAndMask));
    if (!List(mask_)) ListEverything();
}

void FileList::Browse(bool doubleClicked) {
    const Selection selection = Selected();
    std::wstring target = selection.IsDirectory ? selection.Entry + mask_ : selection.Entry;
    const bool enters = selection.IsDirectory && doubleClicked;
    // The name box comes last: a dialog procedure that answers its change with OK must find the selection gone.
    if (enters) List(target);
    SetControlText(nameBox_, enters ? mask_ : target);
}

FileList::Outcome FileList::AcceptName(std::wstring name) {
    if (Platform.IsWinNT) {
        ChangeDir(context_, GetCurDir<wchar_t>());
    } else {
        ChangeDir(context_, GetCurDir<char>());
    }
    return {std::move(name), true};
}

FileList::Outcome FileList::AcceptMask(std::wstring_view pathAndMask, size_t maskStart) {
    mask_ = pathAndMask.substr(maskStart);
    std::erase(mask_, L' ');
    if (mask_.empty()) mask_ = kAllFiles;
    previousMask_ = mask_;

    std::wstring target(pathAndMask);
    List(target);
    SetControlText(nameBox_, mask_);
    return {};
}

FileList::Outcome FileList::AcceptSelection() {
    const auto [entry, isDirectory] = Selected();
    if (isDirectory) {
        Browse(true);
        return {entry + mask_, false};
    }
    const bool exists =
        !entry.empty() && (Platform.IsWinNT ? FileExists<wchar_t>(entry) : FileExists<char>(ToAnsi(entry)));
    if (exists) return {entry, true};
    return {L"NOFILESELECTED", !context_.Settings.RequireFileSelection};
}

bool FileList::List(std::wstring& pathAndMask) {
    const auto fill =
        listing_ == Listing::ForDialogBox ? DialogBoxDirList : ForPlatform(DialogDirList<char>, DialogDirList<wchar_t>);
    const bool listed = fill(context_, list_, directoryLabel_, pathAndMask);
    RepaintBehind(directoryLabel_);
    return listed;
}

void FileList::ListEverything() {
    mask_ = kAllFiles;
    SetControlText(nameBox_, mask_);
    List(mask_);
}

FileList::Selection FileList::Selected() const {
    constexpr size_t kLongestEntry = 261;
    const std::wstring entry = EntryAt(list_, Send(list_, LB_GETCURSEL));
    if (entry.size() > kLongestEntry) return {};

    // Decoded by hand on every system: DlgDirSelectEx adds a dot to a name without an extension.
    if (!entry.starts_with('[') || !entry.ends_with(']')) return {entry, false};
    const std::wstring name = entry.substr(1, entry.size() - 2);
    const bool isDrive = name.size() == 3 && name.front() == '-' && name.back() == '-';
    return {isDrive ? std::wstring{name[1], ':'} : name + L'\\', true};
}

}  // namespace zor
