#include "dialogs/forms/ctl3d.h"

#include "base/paths.h"
#include "engine/settings_store.h"

namespace zor {

template <typename Result, typename... Arguments>
Result Ctl3d::Use(const char* name, Arguments... arguments) const {
    const auto function = FindFunction<Result WINAPI(Arguments...)>(library_.get(), name);
    return function ? function(arguments...) : Result{};
}

Ctl3d::Ctl3d(const InterpreterContext& context) {
    if (Platform.HasNewShell || !context.Settings.PrettyDialogs || !ReadRegSettingInt("MAIN", "PrettyDialogs", 1))
        return;
    if (const auto path = FindFileOnPath<char>("CTL3D32.DLL")) library_.reset(LoadLibraryA(path->c_str()));
    registered_ = Use<BOOL>("Ctl3dRegister", DllInstance());
}

Ctl3d::~Ctl3d() {
    if (registered_) Use<BOOL>("Ctl3dUnregister", DllInstance());
}

void Ctl3d::Subclass(HWND control) const {
    Use<BOOL>("Ctl3dSubclassCtl", control);
}

HBRUSH Ctl3d::ControlColor(UINT message, WPARAM wParam, LPARAM lParam) const {
    return Use<HBRUSH>("Ctl3dCtlColorEx", message, wParam, lParam);
}

}  // namespace zor
