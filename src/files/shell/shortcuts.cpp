// Making, changing and reading shortcut files through the shell's link object.
#include "files/shell/shortcuts.h"

#include <shlobj.h>

#include "base/com_ptr.h"
#include "base/file_replacement.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/icons/checked_file.h"
#include "files/shell/hotkey_text.h"
#include "files/shell/messages.h"

namespace zor {
namespace {

enum class ShortcutType : int32_t { Link = 0, Folder = 1 };
enum class Purpose { Make, Change };

constexpr char kLinkExtension[] = ".LNK";
/// An argument that removes a field's value, where the empty text leaves it alone.
constexpr std::string_view kRemove = "-1";
/// The shell's show command for each show mode of a script. Mode 0 changes nothing.
constexpr std::array kShowCommands = {0, SW_SHOWMINNOACTIVE, SW_SHOWNORMAL, SW_SHOWMAXIMIZED};

/// The system reads the list of items that leads to a shortcut's target as long as the file says that it is,
/// however much of it there is, and then goes from item to item by their lengths up to one of length 0.
bool HasDamagedItemList(const std::wstring& path) {
    constexpr uint64_t kFlagsAt = 0x14, kListAt = 0x4C;
    constexpr uint32_t kHasItemList = 1;
    const CheckedFile file(OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE));
    const auto flags = file.Read<uint32_t>(kFlagsAt);
    const auto size = file.Read<uint16_t>(kListAt);
    if (!flags || !(*flags & kHasItemList) || size == 0) return false;
    const uint64_t start = kListAt + sizeof *size, end = start + size.value_or(0);
    if (!size || !file.Holds(start, *size)) return true;
    for (uint64_t at = start; at + sizeof(uint16_t) <= end;) {
        const auto item = file.Read<uint16_t>(at);
        if (!item) return true;
        if (*item == 0) return false;
        at += *item;
    }
    return true;
}

/// Calls `use(link, file)` with a link object that holds the shortcut, or with a new one. Gives the error that
/// kept it from doing so, if any.
template <typename Use>
std::optional<MessageId> WithShellLink(const std::wstring& path, std::optional<ShortcutType> type, Purpose purpose,
                                       Use use) {
    if (path.size() >= MAX_PATH)
        return purpose == Purpose::Make ? Error::ShortcutSaveFailed : Error::ShortcutLoadFailed;
    if (FAILED(CoInitialize(nullptr))) return Error::ShortcutComFailed;
    const ScopeExit uninitialize([] { CoUninitialize(); });

    ComPtr<IShellLinkA> link;
    const CLSID& linkClass = type == ShortcutType::Folder ? CLSID_FolderShortcut : CLSID_ShellLink;
    if (FAILED(CoCreateInstance(linkClass, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void()))) {
        return Error::ShortcutCreateFailed;
    }
    const auto file = link.As<IPersistFile>();
    if (!file) return Error::ShortcutQueryFailed;
    if (purpose != Purpose::Make && (HasDamagedItemList(path) || FAILED(file->Load(path.c_str(), STGM_READ))))
        return Error::ShortcutLoadFailed;
    use(*link.get(), *file.get());
    return std::nullopt;
}

/// The link's content, as its file holds it.
std::optional<std::string> LinkBytes(IShellLinkA& link) {
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    if (FAILED(link.QueryInterface(IID_IPersistStream, persist.put_void())) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || FAILED(persist->Save(stream.get(), TRUE))) {
        return std::nullopt;
    }
    HGLOBAL memory = nullptr;
    STATSTG status{};
    if (FAILED(GetHGlobalFromStream(stream.get(), &memory)) || FAILED(stream->Stat(&status, STATFLAG_NONAME)))
        return std::nullopt;
    const LockedGlobal<char> bytes(memory);
    if (!bytes || status.cbSize.QuadPart > bytes.size()) return std::nullopt;
    return std::string(bytes.get(), static_cast<size_t>(status.cbSize.QuadPart));
}

/// The shell's own saving of a file answers success also when the disk was full, and leaves the file cut; so the
/// link is written here: a new one under its name, removed again when it did not fit, so that no cut shortcut is left
/// to stand in the way of the next try, and an old one beside the old file, as any other whole file. A folder
/// shortcut is a folder, which the shell saves.
bool SaveLink(IShellLinkA& link, IPersistFile& file, const std::wstring& path, bool isNew) {
    const auto bytes = isNew || IsPlainFile<wchar_t>(path) ? LinkBytes(link) : std::nullopt;
    if (!bytes) return SUCCEEDED(file.Save(path.c_str(), TRUE));
    if (isNew) {
        OwnedHandle written = OpenFileHandle(path, GENERIC_WRITE, 0, CREATE_NEW);
        if (!written) return false;
        // A device, such as NUL, takes what the shell writes to it, and cannot be flushed.
        if (GetFileType(written.get()) != FILE_TYPE_DISK) {
            written.reset();
            return SUCCEEDED(file.Save(path.c_str(), TRUE));
        }
        if (WriteFileChars<char>(written.get(), *bytes) && FlushFileBuffers(written.get())) return true;
        written.reset();
        DiscardFile<wchar_t>(path);
        return false;
    }
    FileReplacement<wchar_t> replacement(path, ReplacedTraits::Kept, bytes->size(), 0);
    if (!replacement.Fits()) return false;
    OwnedHandle written = replacement.Open();
    return written && WriteFileChars<char>(written.get(), *bytes) && replacement.Commit(std::move(written));
}

template <typename Change>
bool EditShortcutFile(InterpreterContext& context, const std::wstring& path, std::optional<ShortcutType> type,
                      Purpose purpose, Change change) {
    bool saved = false;
    const auto error = WithShellLink(path, type, purpose, [&](IShellLinkA& link, IPersistFile& file) {
        change(link);
        if (purpose == Purpose::Make && type == ShortcutType::Folder)
            saved = SUCCEEDED(file.Save(path.c_str(), TRUE));
        else
            saved = SaveLink(link, file, path, purpose == Purpose::Make);
    });
    return saved || context.Fail(error.value_or(Error::ShortcutSaveFailed));
}

/// The shortcut's full path, looked for in the system's search order; empty when there is none.
std::wstring SearchShortcut(Text<char> name, std::optional<ShortcutType> type) {
    // The system's search cuts a longer name, and would find another shortcut.
    if (!FitsLimit(name, kMaxPath)) return {};
    const char* const extension = type == ShortcutType::Folder ? nullptr : kLinkExtension;
    char path[kMaxTextLength + 1];
    const DWORD length = SearchPathA(nullptr, name.c_str(), extension, sizeof path, path, nullptr);
    return length > 0 && length < sizeof path ? ToWide(path) : std::wstring();
}

/// The file that is to be written. On failure the error is stored.
std::wstring ShortcutToWrite(InterpreterContext& context, Text<char> name, std::optional<ShortcutType> type,
                             Purpose purpose) {
    if (!Platform.HasNewShell) return context.Fail(Error::ShortcutNeedsNewShell);
    if (std::wstring found = SearchShortcut(name, type); !found.empty()) {
        if (purpose == Purpose::Make) return context.Fail(Error::ShortcutExists);
        return found;
    }

    std::string path = name.str();
    if (type != ShortcutType::Folder) {
        const std::string_view extension = SplitPath<char>(name).Extension;
        if (extension.empty()) {
            path += kLinkExtension;
        } else if (!EqualNoCase(extension, "LNK")) {
            return context.Fail(Error::ShortcutExtension);
        }
    }
    if (purpose != Purpose::Make) return context.Fail(Error::ShortcutNotFound);
    return ToWide(path);
}

/// A value is removed by setting the empty text, since not every setter bears a null pointer.
const char* FieldValue(Text<char> argument) {
    return argument == kRemove ? "" : argument.c_str();
}

/// Whether a field that names a file is given. The link keeps such a name in MAX_PATH characters, and past that
/// garbles it, so a longer one is not set, as the system's own setters refuse it.
bool IsUsablePath(Text<char> argument) {
    return !argument.empty() && FitsLimit(argument, kMaxPath);
}

/// The shell completes a target to its full path in MAX_PATH characters, and keeps whatever that room held when
/// the full path does not fit; so it is the full path that must fit.
bool IsUsableTarget(Text<char> target) {
    return IsUsablePath(target) && (target == kRemove || FitsLimit(ExpandFullPath<char>(target), kMaxPath));
}

template <Purpose What>
bool DoShortcutEdit(InterpreterContext& context, Text<char> name, Text<char> target, Text<char> arguments,
                    Text<char> folder, uint32_t showMode, std::optional<ShortcutType> type) {
    const std::wstring path = ShortcutToWrite(context, name, type, What);
    if (context.Failed()) return false;
    if (showMode >= kShowCommands.size()) return context.Fail(Error::ShortcutShowMode);

    return EditShortcutFile(context, path, type, What, [&](IShellLinkA& link) {
        if (IsUsableTarget(target)) link.SetPath(FieldValue(target));
        if (!arguments.empty()) link.SetArguments(FieldValue(arguments));
        if (IsUsablePath(folder)) link.SetWorkingDirectory(FieldValue(folder));
        if (showMode != 0) link.SetShowCmd(kShowCommands[showMode]);
    });
}

bool DoShortcutExtra(InterpreterContext& context, Text<char> name, Text<char> description, Text<char> hotkey,
                     Text<char> iconFile, int32_t iconIndex, std::optional<ShortcutType> type) {
    const std::wstring path = ShortcutToWrite(context, name, type, Purpose::Change);
    if (context.Failed()) return false;
    const std::string_view keys = FieldValue(hotkey);
    const uint16_t code = ParseHotkeyText(keys);
    if (code == 0 && !keys.empty()) return context.Fail(Error::ShortcutHotkey);

    return EditShortcutFile(context, path, type, Purpose::Change, [&](IShellLinkA& link) {
        if (!description.empty()) link.SetDescription(FieldValue(description));
        if (!hotkey.empty()) link.SetHotkey(code);
        if (IsUsablePath(iconFile)) link.SetIconLocation(FieldValue(iconFile), iconIndex);
    });
}

ShortcutFields ReadFields(IShellLinkA& link, int longest) {
    const auto read = [longest](auto get) {
        // One byte is kept back, because a text that fills the room may come without a terminator.
        std::string room(longest + 1, 0);
        get(room.data(), longest);
        return std::string(room.c_str());
    };
    ShortcutFields fields;
    WIN32_FIND_DATAA found;
    fields.Target = read([&](char* text, int size) { link.GetPath(text, size, &found, 0); });
    fields.Arguments = read([&](char* text, int size) { link.GetArguments(text, size); });
    fields.Directory = read([&](char* text, int size) { link.GetWorkingDirectory(text, size); });
    fields.Description = read([&](char* text, int size) { link.GetDescription(text, size); });
    fields.IconFile = read([&](char* text, int size) { link.GetIconLocation(text, size, &fields.IconIndex); });
    link.GetShowCmd(&fields.Show);
    if (FAILED(link.GetHotkey(&fields.Hotkey))) fields.Hotkey = 0;
    return fields;
}

std::string Describe(const ShortcutFields& fields) {
    const auto command = std::ranges::find(kShowCommands, fields.Show);
    const int showMode = command == kShowCommands.end() ? 0 : static_cast<int>(command - kShowCommands.begin());
    return Format("%s\t%s\t%s\t%d\t%s\t%s\t%s\t%d", fields.Target.c_str(), fields.Arguments.c_str(),
                  fields.Directory.c_str(), showMode, fields.Description.c_str(), HotkeyToText(fields.Hotkey).c_str(),
                  fields.IconFile.c_str(), fields.IconIndex);
}

std::string DoShortcutInfo(InterpreterContext& context, Text<char> name, std::optional<ShortcutType> type) {
    if (!Platform.HasNewShell) return context.Fail(Error::ShortcutNeedsNewShell);
    const std::wstring path = SearchShortcut(name, type);
    if (path.empty()) return context.Fail(Error::ShortcutNotFound);

    ShortcutFields fields;
    const auto read = [&](IShellLinkA& link, IPersistFile&) { fields = ReadFields(link, kMaxTextLength); };
    if (const auto error = WithShellLink(path, type, Purpose::Change, read)) return context.Fail(*error);
    return Describe(fields);
}

}  // namespace

std::optional<ShortcutFields> ReadShortcut(const std::wstring& path, int longest) {
    std::optional<ShortcutFields> fields;
    WithShellLink(path, ShortcutType::Link, Purpose::Change,
                  [&](IShellLinkA& link, IPersistFile&) { fields = ReadFields(link, longest); });
    return fields;
}

BUILTIN(ShortcutEdit, Bind<DoShortcutEdit<Purpose::Change>>);
BUILTIN(ShortcutExtra, Bind<DoShortcutExtra>);
BUILTIN(ShortcutInfo, Bind<DoShortcutInfo>);
BUILTIN(ShortcutMake, Bind<DoShortcutEdit<Purpose::Make>>);

}  // namespace zor
