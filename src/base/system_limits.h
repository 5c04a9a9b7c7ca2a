// The lengths past which system functions stop being safe to call. Windows documents most of them and
// promises nothing beyond: some functions fail, others write past a buffer of their own. So text from a
// script is measured against these where it enters a built-in, and a built-in that is handed more fails
// with its own error, or answers as it would for a name that does not exist.
//
// A limit counts characters and leaves out the terminator: a name of kMaxPath characters fits.
#pragma once

#include <windows.h>

#include <cstddef>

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

}  // namespace zor
