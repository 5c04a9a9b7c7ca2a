// The system's font and picture objects.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include "com/com_object.h"

namespace zor {

/// An object for a font, or for the system's when it is null, as large as the font is in `window`.
HRESULT MakeFontObject(HFONT font, HWND window, ComPtr<IFontDisp>& object);

/// The picture in a file or at a URL, as an object value.
Value LoadPictureValue(InterpreterContext& context, Text<wchar_t> path);

}  // namespace zor
