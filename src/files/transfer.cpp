#include "files/transfer.h"

#include "base/file_io.h"
#include "base/file_replacement.h"
#include "base/paths.h"
#include "engine/errors.h"
#include "files/messages.h"

namespace zor {
namespace {

enum class StreamResult { Done, ReadFailed, WriteFailed };

/// The block of a copy to a port and of an append.
constexpr size_t kStreamBlockSize = 28672;

/// Copies the rest of `from` to `to`. Where the size of what is left is known, a read that ends before it fails
/// too: the medium may give up before the end without saying so. A file that grows meanwhile is copied as far as
/// it reaches.
StreamResult CopyStream(HANDLE from, HANDLE to, std::optional<uint64_t> size = std::nullopt,
                        size_t blockSize = kStreamBlockSize) {
    std::vector<char> block(blockSize);
    uint64_t copied = 0;
    while (const auto read = ReadFileBytes(from, block.data(), block.size())) {
        if (*read == 0) {
            if (!size || copied >= *size) return StreamResult::Done;
            SetLastError(ERROR_READ_FAULT);
            return StreamResult::ReadFailed;
        }
        if (!WriteFileBytes(to, block.data(), *read)) return StreamResult::WriteFailed;
        copied += *read;
    }
    return StreamResult::ReadFailed;
}

bool RecordFailure(InterpreterContext& context, std::string_view function) {
    RecordApiError(context, GetLastError(), function);
    return false;
}

template <typename Char>
bool CopyFileToPort(InterpreterContext& context, Text<Char> source, Text<Char> port) {
    RecordApiError(context, NO_ERROR, "", false);
    const OwnedHandle from = OpenForReading(source, context.Settings.ReadShareMode);
    if (!from) return RecordFailure(context, "CreateFile (1)");
    const OwnedHandle to = OpenFileHandle(port, GENERIC_WRITE, 0, OPEN_EXISTING);
    if (!to) return RecordFailure(context, "CreateFile (2)");
    if (GetFileSizeByHandle(from.get()) == 0u) return false;

    const StreamResult result = CopyStream(from.get(), to.get());
    if (result == StreamResult::Done) return true;
    return RecordFailure(context, result == StreamResult::ReadFailed ? "ReadFile" : "WriteFile");
}

/// Also finds it out for a short name, a link or another way to the same disk.
template <typename Char>
bool IsSameFile(Text<Char> a, Text<Char> b) {
    if (EqualNoCase<Char>(ExpandFullPath(a), ExpandFullPath(b))) return true;

    // A file's index is only certain while the file is open, and some file systems have none.
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const OwnedHandle first = OpenFileHandle(a, 0, kShareAll, OPEN_EXISTING);
    const OwnedHandle second = OpenFileHandle(b, 0, kShareAll, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION x, y;
    return first && second && GetFileInformationByHandle(first.get(), &x) &&
           GetFileInformationByHandle(second.get(), &y) && (x.nFileIndexHigh || x.nFileIndexLow) &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           CompareFileTime(&x.ftLastWriteTime, &y.ftLastWriteTime) == 0;
}

/// A read-only file can be moved, so its attribute does not keep it here.
template <typename Char>
bool DeleteMovedSource(Text<Char> source) {
    const auto remove = [&] { return ForChar<Char>(DeleteFileA, DeleteFileW)(source.c_str()); };
    const auto setAttributes = ForChar<Char>(SetFileAttributesA, SetFileAttributesW);
    if (remove()) return true;

    const auto attributes = GetAttributes(source);
    if (!attributes || !(*attributes & FILE_ATTRIBUTE_READONLY)) return false;
    if (setAttributes(source.c_str(), FILE_ATTRIBUTE_NORMAL) && remove()) return true;
    setAttributes(source.c_str(), *attributes);
    return false;
}

/// The system answers success also for a copy whose volume went away while it was written, and which is then not
/// there: a copy counts only once the target holds the source's bytes under its name.
template <typename Char>
bool IsCopyComplete(Text<Char> source, Text<Char> target) {
    return HoldsFileOfSize(target, GetFileSizeByEntry(source));
}

/// A device, such as NUL, takes a copy's bytes without keeping them under its name. GetLastError is kept.
template <typename Char>
bool IsDevice(Text<Char> name) {
    const DWORD error = GetLastError();
    const OwnedHandle device = OpenFileHandle(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (device && GetFileType(device.get()) != FILE_TYPE_DISK) return true;
    SetLastError(error);
    return false;
}

/// The source of a move that copies, held from before the copy until it is deleted. Others may read it but not change
/// it meanwhile, and a second move of the same file to another volume fails before it makes anything: each mover
/// locks a byte far past any file's end, which no reader reaches. A rename or a deletion meanwhile is not kept out,
/// so that readers need not share deletion; the source is claimed for its deletion by name just before the target is
/// given up, and one that has gone or is another file by then fails the move while the target is still as it was.
/// Off the NT family a file is deleted only by name, once it is closed. A source that is a link of the system's own
/// is copied from the file that it leads to, but it is the link that goes, as a deletion by name would have it.
struct HeldSource {
    OwnedHandle File;
    OwnedHandle Claimed;
    BY_HANDLE_FILE_INFORMATION Facts{};
    BY_HANDLE_FILE_INFORMATION Own{};  // of the source's own entry: the file, or the link
    DWORD LinkFlag = 0;

    template <typename Char>
    explicit HeldSource(Text<Char> source)
        : File(OpenFileHandle(source, GENERIC_READ, FILE_SHARE_READ | (Platform.IsWinNT ? FILE_SHARE_DELETE : 0),
                              OPEN_EXISTING)) {
        // A file system that keeps no locks still moves the file, as the system's own move did.
        constexpr DWORD kLockHigh = 0x40000000;
        if (File && (!GetFileInformationByHandle(File.get(), &Facts) ||
                     (!LockFile(File.get(), 0, kLockHigh, 1, 0) && GetLastError() == ERROR_LOCK_VIOLATION)))
            File.reset();
        Own = Facts;
        const auto attributes = File && Platform.IsWinNT ? GetAttributes(source) : std::nullopt;
        if (!attributes || !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
        LinkFlag = FILE_FLAG_OPEN_REPARSE_POINT;
        const OwnedHandle link =
            OpenFileHandle(source, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, LinkFlag);
        if (!link || !GetFileInformationByHandle(link.get(), &Own)) File.reset();
    }

    uint64_t Size() const { return uint64_t{Facts.nFileSizeHigh} << 32 | Facts.nFileSizeLow; }

    /// Once the copy is whole and before it takes the target's place: from now on only this mover can delete the
    /// source, and readers that do not share deletion fail. False where the source has gone, has become another
    /// file, or is kept open, for longer than a reader's look at it, in a way that keeps it from being deleted.
    template <typename Char>
    bool Claim(Text<Char> source) {
        if (!Platform.IsWinNT) return true;
        constexpr int kAttempts = 40;
        constexpr DWORD kPause = 5;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            Claimed = OpenFileHandle(source, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                     OPEN_EXISTING, LinkFlag);
            if (Claimed || GetLastError() != ERROR_SHARING_VIOLATION || attempt == kAttempts) break;
            Sleep(kPause);
        }
        BY_HANDLE_FILE_INFORMATION facts{};
        if (Claimed && GetFileInformationByHandle(Claimed.get(), &facts) &&
            facts.dwVolumeSerialNumber == Own.dwVolumeSerialNumber && facts.nFileIndexHigh == Own.nFileIndexHigh &&
            facts.nFileIndexLow == Own.nFileIndexLow)
            return true;
        if (Claimed) SetLastError(ERROR_FILE_NOT_FOUND);
        Claimed.reset();
        return false;
    }

    /// Only once its copy is whole under the target's name.
    template <typename Char>
    bool Delete(Text<Char> source) {
        if (!Platform.IsWinNT) {
            File.reset();
            return DeleteMovedSource(source);
        }
        const DWORD attributes = Own.dwFileAttributes;
        const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
        if (readOnly && !SetAttributesOf(Claimed.get(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
        if (MarkForDeletion(Claimed.get(), true)) {
            Claimed.reset();
            File.reset();
            return true;
        }
        if (readOnly) SetAttributesOf(Claimed.get(), attributes);
        return false;
    }
};

/// Gives the copy the source's attributes and time of its last change, as the system's copy does. Off the NT family
/// the attributes are set by name, once the copy is closed.
bool CarryFacts(HANDLE copy, const BY_HANDLE_FILE_INFORMATION& facts) {
    return SetFileTime(copy, nullptr, nullptr, &facts.ftLastWriteTime) &&
           (!Platform.IsWinNT || SetAttributesOf(copy, facts.dwFileAttributes));
}

template <typename Char>
bool CarryAttributesByName(Text<Char> copy, const BY_HANDLE_FILE_INFORMATION& facts) {
    return Platform.IsWinNT || SetAttributes(copy, facts.dwFileAttributes);
}

constexpr size_t kMoveBlockSize = 1 << 20;

/// A copy to a name that is free is marked for deletion until it is whole, so that a failure, or the end of the
/// process, leaves nothing under the name. Off the NT family a failure removes it by name.
template <typename Char>
bool MoveToNewFile(HeldSource& held, Text<Char> source, Text<Char> target) {
    OwnedHandle copy = OpenFileHandle(target, GENERIC_WRITE | (Platform.IsWinNT ? DELETE : 0), 0, CREATE_NEW);
    if (!copy) return false;
    bool marked = MarkForDeletion(copy.get(), true);
    const auto copied = [&] {
        if (CopyStream(held.File.get(), copy.get(), held.Size(), kMoveBlockSize) != StreamResult::Done ||
            !CarryFacts(copy.get(), held.Facts) || !held.Claim(source))
            return false;
        if (marked && !MarkForDeletion(copy.get(), false)) return false;
        marked = false;
        if (HoldsFileOfSize(target, held.Size())) return true;
        marked = MarkForDeletion(copy.get(), true);
        return false;
    };
    if (copied()) {
        copy.reset();
        CarryAttributesByName(target, held.Facts);
        if (held.Delete(source)) return true;
    }
    const DWORD error = GetLastError();
    copy.reset();
    if (!marked) DiscardFile(target);
    SetLastError(error);
    return false;
}

/// Over an existing file, the copy is made beside it and takes its place in one step once it is whole, so that the
/// target is the old file or the whole new one, whenever the process ends. Only then is the source deleted.
template <typename Char>
bool MoveOverFile(HeldSource& held, Text<Char> source, Text<Char> target) {
    FileReplacement<Char> replacement(target, ReplacedTraits::Moved, held.Size(), 0);
    if (replacement.OverwritesInPlace()) return false;
    OwnedHandle copy = replacement.Open();
    if (!copy || CopyStream(held.File.get(), copy.get(), held.Size(), kMoveBlockSize) != StreamResult::Done ||
        !CarryFacts(copy.get(), held.Facts) || !held.Claim(source) || !replacement.Commit(std::move(copy)) ||
        !HoldsFileOfSize(target, held.Size()))
        return false;
    CarryAttributesByName(target, held.Facts);
    return held.Delete(source);
}

/// The system's own move does not tell whether it could delete the source, and looking afterwards would mistake
/// a new file of that name for it. Only a move that may replace the target replaces one, should a file of that name
/// have come meanwhile.
template <typename Char>
bool MoveByCopy(Text<Char> source, Text<Char> target, bool replacing) {
    HeldSource held(source);
    if (!held.File) return false;
    if (replacing && ExistsAsNamed(target)) return MoveOverFile(held, source, target);
    return MoveToNewFile(held, source, target);
}

template <typename Char>
bool OnSameVolume(Text<Char> source, Text<Char> target) {
    return EqualNoCase<Char>(VolumeOf<Char>(ExpandFullPath(source)), VolumeOf<Char>(ExpandFullPath(target)));
}

template <typename Char>
bool MoveToUnusedName(Text<Char> source, Text<Char> target) {
    if (Platform.IsWinNT) {
        if (ForChar<Char>(MoveFileExA, MoveFileExW)(source.c_str(), target.c_str(), 0)) return true;
        return GetLastError() == ERROR_NOT_SAME_DEVICE && MoveByCopy(source, target, false);
    }
    return OnSameVolume(source, target) ? RenameOnVolume(source, target) : MoveByCopy(source, target, false);
}

}  // namespace

template <typename Char>
bool IsPortName(View<Char> path) {
    constexpr size_t kKindLength = 3, kUsbDigits = 3;
    const View<Char> name = path.substr(LastSlash(path) + 1);
    const View<Char> kind = name.substr(0, kKindLength), number = name.substr(kind.size());
    if (!std::ranges::all_of(number, IsDigit<Char>)) return false;
    if (EqualNoCase(kind, LITERAL(Char, "USB"))) return number.size() == kUsbDigits;
    return (EqualNoCase(kind, LITERAL(Char, "COM")) || EqualNoCase(kind, LITERAL(Char, "LPT"))) && number.size() == 1 &&
           number[0] != '0';
}

template <typename Char>
bool CopyReplacing(InterpreterContext& context, Text<Char> source, Text<Char> target) {
    if (IsPortName(target)) return CopyFileToPort<Char>(context, source, target.c_str() + (LastSlash(target) + 1));
    const auto copy = [&](Text<Char> to) {
        const bool copied = ForChar<Char>(CopyFileA, CopyFileW)(source.c_str(), to.c_str(), FALSE);
        return (copied && (IsCopyComplete(source, to) || IsDevice(to))) || RecordFailure(context, "CopyFile");
    };
    // The system refuses to copy a file onto itself, by any of its names.
    if (IsSameFile(source, target)) return copy(target);
    // The copy is made beside an existing target, which it replaces only once it is complete; but over the target
    // where only the target's room makes it fit.
    FileReplacement<Char> replacement(target, ReplacedTraits::Brought, GetFileSizeByName(source));
    if (!replacement.Fits()) return RecordFailure(context, "CopyFile");
    // A copy that fails to a name that was free leaves nothing there; the system's copy may leave the part it made.
    const bool fresh = replacement.InPlace() && !replacement.OverwritesInPlace() && !ExistsAsNamed(target);
    if (copy(replacement.Name())) return replacement.Commit() || RecordFailure(context, "CopyFile");
    if (fresh && !IsDevice(target)) DiscardFile(target);
    return false;
}

template <typename Char>
bool MoveReplacing(Text<Char> source, Text<Char> target) {
    const auto attributes = GetAttributes(target);
    if (!attributes) return !ExistsAsNamed(target) && MoveToUnusedName(source, target);
    // A folder put in a file's place would take the file with it.
    if ((*attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) || !IsPlainFile(source) ||
        IsSameFile(source, target))
        return false;

    // The system may not copy here: it would write over the target, which a failure half-way then ruins.
    if (Platform.IsWinNT) {
        if (ForChar<Char>(MoveFileExA, MoveFileExW)(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            return true;
        return GetLastError() == ERROR_NOT_SAME_DEVICE && MoveByCopy(source, target, true);
    }
    return OnSameVolume(source, target) ? RenameOverFile(source, target) : MoveByCopy(source, target, true);
}

template <typename Char>
bool RenameFile(Text<Char> source, Text<Char> target) {
    return ExistsAsNamed(target) ? RenameOnVolume(source, target) : MoveToUnusedName(source, target);
}

template <typename Char>
bool AppendFile(InterpreterContext& context, Text<Char> source, Text<Char> target) {
    const OwnedHandle from = OpenForReading(source);
    if (!from) return context.Fail(Error::AppendSourceMissing);
    OwnedHandle to = OpenFileHandle(target, GENERIC_WRITE, 0, OPEN_ALWAYS);
    if (!to) return context.Fail(Error::AppendTargetNotOpened);
    const bool made = GetLastError() != ERROR_ALREADY_EXISTS;

    const auto oldEnd = SeekFileHandle(to.get(), 0, FILE_END);
    // The name must lead to the file that was written, asked while it is still held so that no other writer can have
    // added to it: a volume that went away meanwhile took the appended bytes with it. A device keeps nothing.
    const auto appended = [&] {
        return GetFileType(to.get()) != FILE_TYPE_DISK || HoldsFileOfSize(target, GetFileSizeByHandle(to.get()));
    };
    if (CopyStream(from.get(), to.get(), GetFileSizeByHandle(from.get())) == StreamResult::Done && appended())
        return true;
    // A target that the append made goes again; one that was there keeps its old length.
    if (oldEnd && SeekFileHandle(to.get(), static_cast<int64_t>(*oldEnd))) SetEndOfFile(to.get());
    if (made && GetFileType(to.get()) == FILE_TYPE_DISK) {
        to.reset();
        DiscardFile(target);
    }
    return context.Fail(Error::FileAppendFailed);
}

#define INSTANTIATE(Char)                                                     \
    template bool IsPortName(View<Char>);                                     \
    template bool CopyReplacing(InterpreterContext&, Text<Char>, Text<Char>); \
    template bool MoveReplacing(Text<Char>, Text<Char>);                      \
    template bool RenameFile(Text<Char>, Text<Char>);                         \
    template bool AppendFile(InterpreterContext&, Text<Char>, Text<Char>);
INSTANTIATE(char)
INSTANTIATE(wchar_t)

}  // namespace zor
