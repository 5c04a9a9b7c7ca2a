// The lengths past which system functions stop being safe to call. Windows documents most of them and
// promises nothing beyond: some functions fail, others write past a buffer of their own. So text from a
// script is measured against these where it enters a built-in, and a built-in that is handed more fails
// with its own error, or answers as it would for a name that does not exist.
//
// A limit counts characters and leaves out the terminator: a name of kMaxPath characters fits. The system counts
// them in UTF-16 units, also for an ANSI text, which its ANSI functions convert before they measure it; so a text
// is measured with SystemLength or FitsLimit. The few functions that work on the ANSI bytes themselves are named
// where they are called.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/text.h"

namespace zor {

/// A file name for the functions that take no "\\?\" prefix, with its terminator in MAX_PATH.
constexpr size_t kMaxPath = MAX_PATH - 1;
/// The longest name that any file, environment or UTF-16 counted-string function takes. The 32,767
/// characters that Windows names hold the terminator, and an ANSI text of more is not converted to UTF-16:
/// some ANSI functions then go on with a pointer that was never set.
constexpr size_t kMaxLongText = 32'766;
/// A registry key's own name (one step of a path), and a value's name.
constexpr size_t kMaxRegistryKeyName = 255;
constexpr size_t kMaxRegistryValueName = 16'383;
/// A window class name, with its terminator in 256.
constexpr size_t kMaxClassName = 255;
/// A computer's or a domain's DNS name. The NetBIOS names of the older systems are shorter still, and the system
/// itself refuses a longer one of those.
constexpr size_t kMaxDnsName = 255;

/// The longest ANSI text that the system converts whole: it counts an ANSI text's bytes in 16 bits, with room
/// for the terminator, and takes a longer one modulo 65,536.
constexpr size_t kMaxAnsiBytes = 65'534;

/// The text's length in UTF-16 units: an ANSI text as the system's code page converts it. A double-byte character
/// is one unit.
size_t SystemLength(std::string_view text);
inline size_t SystemLength(std::wstring_view text) {
    return text.size();
}

/// Whether the system takes a text of up to `limit` characters, one of the limits above, when handed this one.
bool FitsLimit(std::string_view text, size_t limit);
inline bool FitsLimit(std::wstring_view text, size_t limit) {
    return text.size() <= limit;
}

}  // namespace zor
