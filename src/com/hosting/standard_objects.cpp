#include "com/hosting/standard_objects.h"

#include <olectl.h>

#include "base/device_context.h"
#include "base/system_limits.h"
#include "com/object_source.h"

namespace zor {
namespace {

/// The first Windows 95 has these in a library of their own, or not at all.
template <typename Function>
Function* ControlsFunction(const char* name) {
    Function* function = SystemFunction<Function>("OLEAUT32.DLL", name);
    return function ? function : SystemFunction<Function>("OLEPRO32.DLL", name);
}

HRESULT LoadPicture(std::wstring path, ComPtr<IDispatch>& dispatch) {
    if (path.size() > kMaxLongText) return CTL_E_FILENOTFOUND;
    const auto load = ControlsFunction<decltype(OleLoadPicturePath)>("OleLoadPicturePath");
    if (!load) return E_NOTIMPL;
    ComPtr<IPicture> picture;
    const HRESULT result = load(path.data(), nullptr, 0, 0, IID_IPicture, picture.put_void());
    return FAILED(result) || !picture ? result : picture->QueryInterface(IID_IDispatch, dispatch.put_void());
}

}  // namespace

HRESULT MakeFontObject(HFONT font, HWND window, ComPtr<IFontDisp>& object) {
    constexpr int kSizeUnitsPerInch = 72 * 10000;
    HGDIOBJ chosen = font ? font : GetStockObject(DEFAULT_GUI_FONT);
    if (!chosen) chosen = GetStockObject(SYSTEM_FONT);
    LOGFONTA logical{};
    GetObjectA(chosen, sizeof logical, &logical);
    wchar_t face[LF_FACESIZE + 1] = L"";
    MultiByteToWideChar(CP_ACP, 0, logical.lfFaceName, -1, face, LF_FACESIZE);

    const WindowDc dc(window);
    if (!dc.get()) return GetLastError() ? HRESULT_FROM_WIN32(GetLastError()) : E_FAIL;
    FONTDESC description{sizeof description,
                         face,
                         {},
                         static_cast<SHORT>(logical.lfWeight),
                         logical.lfCharSet,
                         logical.lfItalic,
                         logical.lfUnderline,
                         logical.lfStrikeOut};
    description.cySize.int64 =
        std::abs(int64_t{logical.lfHeight}) * kSizeUnitsPerInch / GetDeviceCaps(dc.get(), LOGPIXELSY);

    const auto create = ControlsFunction<decltype(OleCreateFontIndirect)>("OleCreateFontIndirect");
    return create ? create(&description, IID_IFontDisp, object.put_void()) : E_NOTIMPL;
}

Value LoadPictureValue(InterpreterContext& context, Text<wchar_t> path) {
    Value picture(context);
    if (!EnsureOleInitialized(context)) return picture;
    ComPtr<IDispatch> dispatch;
    if (const HRESULT result = LoadPicture(path.str(), dispatch); FAILED(result))
        return FailWithHresult(context, result, "CComHost::LoadPicture");
    if (!dispatch) return context.Fail(Error::NullObject);
    SetObjectValue(context, picture, std::move(dispatch));
    return picture;
}

}  // namespace zor
