// Writing a whole file anew so that a failure half-way, a full disk above all, leaves the old file as it was.
#pragma once

#include <optional>
#include <vector>

#include "base/file_io.h"

namespace zor {

/// What the new content takes over from the file that it replaces.
enum class ReplacedTraits {
    Kept,     ///< the old file's attributes and creation time: new content for the same file
    Brought,  ///< nothing: the new file brings its own, as a copy of another file does
    /// nothing, and the new file takes the name whatever the old one was (a link, a file of several names, hidden or
    /// a system file), as a rename on one volume would: an existing file is never written in place, and where no new
    /// file can be made beside it, OverwritesInPlace tells the writer to give up
    Moved,
};

/// On the NT family: whether the system removes the file once its last handle is closed, by the process's end too.
/// The handle needs DELETE access. False elsewhere, and for a read-only file.
bool MarkForDeletion(HANDLE file, bool marked);

/// On the NT family: sets the attributes of an open file through its handle, which needs FILE_WRITE_ATTRIBUTES.
bool SetAttributesOf(HANDLE file, DWORD attributes);

/// For systems that cannot rename a file over another: gives `from` the name of the existing file `to` on the same
/// volume, which keeps a name of its own in its folder until then. After a failure both are as they were.
template <typename Char>
bool RenameOverFile(Text<Char> from, Text<Char> to);

/// Where a whole file is written: a new file beside an existing target, which takes the target's place only once it
/// is complete, or else the target itself. The target is written in place, as it always was, where a new file
/// would change more than its content or could not succeed where writing over it would: a device or a name that
/// is missing, a folder, a file that is read-only, hidden, a system file, a link or known by other names too, a
/// file that another process holds open, a folder where no new file can be made, and content that fits the
/// volume only into the room of the old file.
template <typename Char>
class FileReplacement {
public:
    /// `size` is that of the new content, where it is known beforehand; else the content is never written in place
    /// for want of room.
    /// With `share`, the writer writes through the handle that Open gives, which is then opened with that sharing;
    /// without, it writes to Name() by itself.
    explicit FileReplacement(Text<Char> target, ReplacedTraits traits = ReplacedTraits::Kept,
                             std::optional<uint64_t> size = std::nullopt, std::optional<DWORD> share = std::nullopt);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// The new file goes, unless it has taken the target's place.
    ~FileReplacement();

    bool InPlace() const { return fresh_.empty(); }

    /// False where an existing file is to be written in place and the new content fits neither into the volume's
    /// free room nor into that and the old file's room together: nothing may be written then, since writing over the
    /// file would cut it first. GetLastError is then ERROR_DISK_FULL.
    bool Fits() const {
        if (!fits_) SetLastError(ERROR_DISK_FULL);
        return fits_;
    }

    /// As Fits(), for content whose size is told only once it is made: an existing file that is written in place is
    /// then measured for that size.
    bool Fits(uint64_t size);

    /// Whether an existing file is written over where it lies, which empties it first.
    bool OverwritesInPlace() const { return overwrites_; }

    /// The name that the content is written to, the new file or the target, for a writer that writes by name.
    Text<Char> Name() const { return InPlace() ? target_ : fresh_; }

    /// For a writer given a sharing: the file that the content is written to, empty, to be handed to Commit. Called
    /// once. After a failure GetLastError tells why.
    OwnedHandle Open();

    /// Puts the new file in the target's place in one step, once `written`, its handle if it is still open, is
    /// complete; the old file's access list, where it has one of its own, goes with it, and with ReplacedTraits::Kept
    /// its attributes and creation time too. Always true for a target written in place. After a failure
    /// GetLastError tells why, and the target is as it was.
    bool Commit(OwnedHandle written = OwnedHandle());

private:
    String<Char> target_;    // as the caller names it
    String<Char> replaced_;  // its full path, with its name spelt as in the folder
    String<Char> fresh_;
    OwnedHandle guard_;        // the target, kept from other processes while the new file is written
    OwnedHandle created_;      // the target, where it is new and made at once
    OwnedHandle freshHandle_;  // the new file, until Open hands it over
    ReplacedTraits traits_;
    std::optional<DWORD> share_;
    DWORD attributes_ = 0;
    FILETIME createdTime_{};
    std::vector<BYTE> accessList_;  // the old file's, where it has one of its own
    bool marked_ = false;           // the new file goes when its last handle is closed
    bool committed_ = false;
    bool fits_ = true;
    bool overwrites_ = false;
};

}  // namespace zor
