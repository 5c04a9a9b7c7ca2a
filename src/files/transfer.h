// Bringing one file's content to another name, without ever losing either file to a failure.
#pragma once

#include "engine/context.h"

namespace zor {

/// Whether the last component names a device port: COM1 to COM9, LPT1 to LPT9 or USB000 to USB999.
template <typename Char>
bool IsPortName(View<Char> path);

/// Replaces the target, or sends the bytes to a port. A failure is recorded, but no error is stored.
template <typename Char>
bool CopyReplacing(InterpreterContext& context, Text<Char> source, Text<Char> target);

/// After a failure both files are as they were. A read-only target is refused, and so is the source itself. A
/// folder moves only to a name that is free.
template <typename Char>
bool MoveReplacing(Text<Char> source, Text<Char> target);

/// The same, but an existing target is refused, unless it is the source in another spelling.
template <typename Char>
bool RenameFile(Text<Char> source, Text<Char> target);

/// Creates the target if it is missing. On failure the error is stored, and the target has its old length.
template <typename Char>
bool AppendFile(InterpreterContext& context, Text<Char> source, Text<Char> target);

}  // namespace zor
