#include "system/exchange/com_clients.h"

// The shell's header declares the Active Desktop only after this one.
#include <wininet.h>
//
#include <shlobj.h>

#include "base/com_ptr.h"

namespace zor {
namespace {

using Dispatch = ComPtr<IDispatch>;

constexpr size_t kLongestName = 200;

/// COM is initialised while the returned object lives. A thread in another apartment is left in it.
auto UseCom() {
    return ScopeExit([initialised = SUCCEEDED(CoInitialize(nullptr))] {
        if (initialised) CoUninitialize();
    });
}

bool CallMember(const Dispatch& object, const wchar_t* name, WORD kind, VARIANT* argument, VARIANT* result) {
    auto* names = const_cast<wchar_t*>(name);
    DISPID member = 0;
    DISPPARAMS arguments{argument, nullptr, argument ? 1U : 0U, 0};
    return object && SUCCEEDED(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &member)) &&
           SUCCEEDED(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &arguments, result, nullptr, nullptr));
}

/// Empty unless there is an object and its property holds another, so that calls can be chained.
Dispatch ObjectProperty(const Dispatch& object, const wchar_t* name, VARIANT* argument = nullptr) {
    VARIANT result{};
    const ScopeExit clear([&result] { VariantClear(&result); });
    const bool found = CallMember(object, name, DISPATCH_PROPERTYGET, argument, &result) && result.vt == VT_DISPATCH;
    return Dispatch(found ? result.pdispVal : nullptr);
}

Dispatch RunningServer(const std::wstring& progId) {
    CLSID type;
    ComPtr<IUnknown> server;
    if (FAILED(CLSIDFromProgID(progId.c_str(), &type)) || FAILED(GetActiveObject(type, nullptr, server.put())))
        return {};
    return server.As<IDispatch>();
}

Dispatch GetActiveMenuBar(const Dispatch& server) {
    return ObjectProperty(ObjectProperty(server, L"CommandBars"), L"ActiveMenuBar");
}

Dispatch FindCommandBarControl(const Dispatch& bar, const std::wstring& caption) {
    const Owned<BSTR, SysFreeString> text(SysAllocString(caption.c_str()));
    VARIANT argument{};
    argument.vt = VT_BSTR;
    argument.bstrVal = text.get();
    return ObjectProperty(ObjectProperty(bar, L"Controls"), L"Item", &argument);
}

}  // namespace

bool RunCommandBarMenu(InterpreterContext&, Text<char> progId, Text<char> menuPath) {
    if (progId.empty() || menuPath.empty()) return false;
    const auto com = UseCom();

    Dispatch current = GetActiveMenuBar(RunningServer(ToWide(Cut(progId, kLongestName))));
    bool isBar = true;
    for (std::string_view rest = TrimLeft(menuPath); current && !rest.empty(); rest = TrimLeft(rest)) {
        const std::string_view caption = rest.substr(0, FindChar(rest, '|'));
        rest.remove_prefix(std::min(caption.size() + 1, rest.size()));
        if (!std::exchange(isBar, false)) current = ObjectProperty(current, L"CommandBar");
        current = FindCommandBarControl(current, ToWide(TrimRight(Cut(caption, kLongestName))));
    }
    return CallMember(current, L"Execute", DISPATCH_METHOD, nullptr, nullptr);
}

bool SetDesktopWallpaper(InterpreterContext&, Text<char> file, int32_t style) {
    const auto com = UseCom();
    ComPtr<IActiveDesktop> desktop;
    if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                                desktop.put_void())))
        return false;

    const bool known = style == WPSTYLE_TILE || style == WPSTYLE_STRETCH;
    const WALLPAPEROPT options{sizeof options, static_cast<DWORD>(known ? style : WPSTYLE_CENTER)};
    desktop->SetWallpaperOptions(&options, 0);
    return SUCCEEDED(desktop->SetWallpaper(ToWide(file).c_str(), 0)) && SUCCEEDED(desktop->ApplyChanges(AD_APPLY_ALL));
}

}  // namespace zor
