// From the text of a host window to the object that it shows.
#pragma once

#include <optional>
#include <string>

#include "base/com_ptr.h"

namespace zor {

/// Creates the class that `name` gives as a ProgID or a CLSID, a document for "MSHTML:" and its HTML, or a
/// browser for any other name with a colon. Always in this process.
HRESULT CreateControlInstance(const std::wstring& name, const std::optional<std::wstring>& licenceKey,
                              ComPtr<IUnknown>& control);

/// Gives a document its HTML, or sends a browser to its address. Other controls need nothing.
HRESULT LoadControlContent(const std::wstring& name, IUnknown& control);

}  // namespace zor
