#include "com/hosting/control_source.h"

#include <exdisp.h>

#include "base/text.h"
#include "com/variant.h"

namespace zor {
namespace {

constexpr CLSID kHtmlDocumentClass{0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
constexpr std::wstring_view kHtmlPrefix = L"MSHTML:";
constexpr size_t kLongestClassName = 254;

bool IsInlineHtml(std::wstring_view name) {
    return StartsWithNoCase(name, kHtmlPrefix);
}

bool IsAddress(std::wstring_view name) {
    return name.find(L':') != npos;
}

HRESULT FindClass(const std::wstring& name, CLSID& classId) {
    if (IsAddress(name)) {
        classId = IsInlineHtml(name) ? kHtmlDocumentClass : CLSID_WebBrowser;
        return S_OK;
    }
    if (name.size() > kLongestClassName) return E_FAIL;
    return name.starts_with(L'{') ? CLSIDFromString(name.c_str(), &classId) : CLSIDFromProgID(name.c_str(), &classId);
}

HRESULT CreateLicensed(const CLSID& classId, std::wstring_view licenceKey, ComPtr<IUnknown>& control) {
    ComPtr<IClassFactory2> factory;
    const HRESULT result =
        CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory2, factory.put_void());
    if (FAILED(result)) return result;
    const Bstr key = licenceKey.empty() ? Bstr() : MakeBstr(licenceKey);
    if (!key && !licenceKey.empty()) return E_OUTOFMEMORY;
    return factory->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key.get(), control.put_void());
}

HRESULT LoadHtml(std::wstring_view html, IUnknown& document) {
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, html.size() * sizeof(wchar_t)));
    if (!block) return E_OUTOFMEMORY;
    if (const LockedGlobal<wchar_t> text{block.get()}) html.copy(text.get(), html.size());

    ComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(block.get(), TRUE, stream.put());
    if (FAILED(result)) return result;
    block.release();
    // The system may have rounded the block up.
    stream->SetSize({.QuadPart = html.size() * sizeof(wchar_t)});

    ComPtr<IPersistStreamInit> persistence;
    result = document.QueryInterface(IID_IPersistStreamInit, persistence.put_void());
    return FAILED(result) ? result : persistence->Load(stream.get());
}

HRESULT Navigate(std::wstring_view address, IUnknown& control) {
    ComPtr<IWebBrowser2> browser;
    if (const HRESULT result = control.QueryInterface(IID_IWebBrowser2, browser.put_void()); FAILED(result))
        return result;
    browser->put_Visible(VARIANT_TRUE);
    Variant url = Variant::FromText(MakeBstr(address)), none;
    return url.bstrVal ? browser->Navigate2(&url, &none, &none, &none, &none) : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateControlInstance(const std::wstring& name, const std::optional<std::wstring>& licenceKey,
                              ComPtr<IUnknown>& control) {
    CLSID classId{};
    HRESULT result = FindClass(name, classId);
    if (FAILED(result)) return result;
    result = licenceKey && !IsAddress(name)
                 ? CreateLicensed(classId, *licenceKey, control)
                 : CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.put_void());
    return SUCCEEDED(result) && !control ? E_FAIL : result;
}

HRESULT LoadControlContent(const std::wstring& name, IUnknown& control) {
    if (IsInlineHtml(name)) return LoadHtml(std::wstring_view(name).substr(kHtmlPrefix.size()), control);
    return IsAddress(name) ? Navigate(name, control) : S_OK;
}

}  // namespace zor
