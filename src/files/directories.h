// Changing the current drive and directory. DirExists and CreateDirPath are in base/paths.h.
#pragma once

#include "base/paths.h"
#include "engine/context.h"

namespace zor {

/// Makes a directory current. On failure the error is stored, and the current directory is as it was.
bool ChangeDir(InterpreterContext& context, Text<char> path);
bool ChangeDir(InterpreterContext& context, Text<wchar_t> path);

/// Makes a drive current, at its own current directory.
bool DoLogDisk(InterpreterContext& context, wchar_t letter);

/// Goes back to the present current directory when the scope is left. It stores no error.
class [[nodiscard]] KeepCurrentDirectory {
public:
    KeepCurrentDirectory();
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    ~KeepCurrentDirectory();

    /// Stays in whatever directory is current by then.
    void Dismiss() { directory_.clear(); }

private:
    std::wstring directory_;
};

}  // namespace zor
