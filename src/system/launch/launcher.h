// From the name of a program, a data file or a shortcut to a running process.
#pragma once

#include "system/launch/process.h"

namespace zor {

template <typename Char>
struct LaunchRequest {
    Text<Char> Program, Parameters, Directory;
    int Show;
    const Credentials* Logon;
};

/// ShellExecute and FindExecutable answer with an error code up to 32, dressed up as a handle.
inline bool ShellSucceeded(HINSTANCE answer) {
    return reinterpret_cast<uintptr_t>(answer) > HINSTANCE_ERROR;
}

/// Tries the program's App Paths entry, the name as it is, the open command of its file type and a shortcut of
/// that name, until one starts. When none does, the error is stored and explained.
template <typename Char>
Launch LaunchProgram(InterpreterContext& context, const LaunchRequest<Char>& request);

}  // namespace zor
