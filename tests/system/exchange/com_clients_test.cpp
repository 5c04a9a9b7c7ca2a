#include "system/exchange/com_clients.h"

#include <wininet.h>
//
#include <shlobj.h>

#include "support/linked_interpreter.h"

namespace zor {
namespace {

/// An object on the stack that claims every interface but those of marshalling.
template <typename Interface>
struct Fixture : Interface {
    ULONG References = 1;
    std::string Calls;

    HRESULT WINAPI QueryInterface(REFIID id, void** object) override {
        const bool known =
            id == IID_IUnknown || id == IID_IDispatch || id == IID_IClassFactory || id == IID_IActiveDesktop;
        *object = known ? this : nullptr;
        return known ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++References; }
    ULONG WINAPI Release() override { return --References; }
};

/// Every property leads back to the same object. It has no item "Missing".
struct Application : Fixture<IDispatch> {
    HRESULT WINAPI GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT WINAPI GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override {
        Calls += '.' + ToAnsi(names[0]);
        *id = 1;
        return S_OK;
    }
    HRESULT WINAPI Invoke(DISPID, REFIID, LCID, WORD kind, DISPPARAMS* arguments, VARIANT* result, EXCEPINFO*,
                          UINT*) override {
        if (arguments->cArgs == 1) Calls += '(' + ToAnsi(arguments->rgvarg->bstrVal) + ')';
        if (Calls.ends_with("(Missing)")) return DISP_E_BADINDEX;
        if (kind == DISPATCH_METHOD) return S_OK;
        result->vt = VT_DISPATCH;
        return QueryInterface(IID_IDispatch, &result->byref);
    }
};

// The table of running objects lives in a service, which does not start under 32-bit emulation.
TEST_CASE("system/exchange: a menu item is executed through the command bars" * doctest::skip(sizeof(void*) == 4)) {
    constexpr char kClass[] = "{6F0C2A51-41D3-4B6E-9A57-0D5B7E1C90A4}";
    LinkedInterpreter script;
    CLSID type;
    CLSIDFromString(ToWide(kClass).c_str(), &type);
    RegSetValueA(HKEY_CLASSES_ROOT, "ZorTest.Bars\\CLSID", REG_SZ, kClass, 0);
    CHECK_FALSE(RunCommandBarMenu(script.Context(), "ZorTest.Bars", "File"));

    REQUIRE(SUCCEEDED(CoInitialize(nullptr)));
    Application application;
    DWORD cookie = 0;
    REQUIRE(SUCCEEDED(RegisterActiveObject(&application, type, ACTIVEOBJECT_STRONG, &cookie)));
    CHECK(RunCommandBarMenu(script.Context(), "ZorTest.Bars", " File |\tSave As "));
    CHECK(application.Calls ==
          ".CommandBars.ActiveMenuBar.Controls.Item(File).CommandBar.Controls.Item(Save As).Execute");
    CHECK_FALSE(RunCommandBarMenu(script.Context(), "ZorTest.Bars", "Missing|Save"));
    CHECK(application.Calls.ends_with("(Missing)"));
    RevokeActiveObject(cookie, nullptr);
    CoUninitialize();
    CHECK(application.References == 1);
}

struct Desktop : Fixture<IActiveDesktop> {
    HRESULT WINAPI SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD) override {
        Calls = IntToText(options->dwStyle);
        return E_FAIL;
    }
    HRESULT WINAPI SetWallpaper(LPCWSTR file, DWORD) override {
        Calls += ' ' + ToAnsi(file);
        return *file ? S_OK : E_FAIL;
    }
    HRESULT WINAPI ApplyChanges(DWORD what) override {
        Calls += ' ' + IntToText(what);
        return S_OK;
    }

#define UNUSED(name, ...)                       \
    HRESULT WINAPI name(__VA_ARGS__) override { \
        return E_NOTIMPL;                       \
    }
    UNUSED(GetWallpaper, LPWSTR, UINT, DWORD)
    UNUSED(GetWallpaperOptions, LPWALLPAPEROPT, DWORD)
    UNUSED(GetPattern, LPWSTR, UINT, DWORD)
    UNUSED(SetPattern, LPCWSTR, DWORD)
    UNUSED(GetDesktopItemOptions, LPCOMPONENTSOPT, DWORD)
    UNUSED(SetDesktopItemOptions, LPCCOMPONENTSOPT, DWORD)
    UNUSED(AddDesktopItem, LPCCOMPONENT, DWORD)
    UNUSED(AddDesktopItemWithUI, HWND, LPCOMPONENT, DWORD)
    UNUSED(ModifyDesktopItem, LPCCOMPONENT, DWORD)
    UNUSED(RemoveDesktopItem, LPCCOMPONENT, DWORD)
    UNUSED(GetDesktopItemCount, int*, DWORD)
    UNUSED(GetDesktopItem, int, LPCOMPONENT, DWORD)
    UNUSED(GetDesktopItemByID, ULONG_PTR, LPCOMPONENT, DWORD)
    UNUSED(GenerateDesktopItemHtml, LPCWSTR, LPCOMPONENT, DWORD)
    UNUSED(AddUrl, HWND, LPCWSTR, LPCOMPONENT, DWORD)
    UNUSED(GetDesktopItemBySource, LPCWSTR, LPCOMPONENT, DWORD)
};

struct DesktopFactory : Fixture<IClassFactory> {
    Desktop Product;

    HRESULT WINAPI CreateInstance(IUnknown*, REFIID id, void** object) override {
        return Product.QueryInterface(id, object);
    }
    HRESULT WINAPI LockServer(BOOL) override { return S_OK; }
};

TEST_CASE("system/exchange: the wallpaper is set through the Active Desktop") {
    LinkedInterpreter script;
    REQUIRE(SUCCEEDED(CoInitialize(nullptr)));
    DesktopFactory factory;
    DWORD cookie = 0;
    REQUIRE(SUCCEEDED(
        CoRegisterClassObject(CLSID_ActiveDesktop, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)));
    const auto set = [&](const char* file, int32_t style) {
        const bool done = SetDesktopWallpaper(script.Context(), file, style);
        return factory.Product.Calls + (done ? "" : "failed");
    };
    CHECK(set("a.bmp", 2) == "2 a.bmp 7");
    CHECK(set("a.bmp", 5) == "0 a.bmp 7");
    CHECK(set("", 1) == "1 failed");
    CoRevokeClassObject(cookie);
    CoUninitialize();
    CHECK(factory.Product.References == 1);
}

}  // namespace
}  // namespace zor
