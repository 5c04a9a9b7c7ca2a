// The three-dimensional look that CTL3D32.DLL gives to controls on systems older than Windows 95 and NT 4.
#pragma once

#include "engine/context.h"

namespace zor {

/// Keeps the library loaded while it lives. Where the library is not wanted or not there, it does nothing.
class Ctl3d {
public:
    explicit Ctl3d(const InterpreterContext& context);
    Ctl3d(const Ctl3d&) = delete;
    ~Ctl3d();

    void Subclass(HWND control) const;
    /// The library's answer to one of the WM_CTLCOLOR messages, or null.
    HBRUSH ControlColor(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    template <typename Result, typename... Arguments>
    Result Use(const char* name, Arguments... arguments) const;

    OwnedModule library_;
    bool registered_ = false;
};

}  // namespace zor
