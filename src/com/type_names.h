// The names of VARIANT types, in both directions.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// The type word of an object that the script owns: a reference to nothing, which COM never produces.
constexpr VARTYPE kObjectType = VT_BYREF;

/// One of the types that a script may name, in any case, with or without "VT_".
std::optional<VARTYPE> VarTypeFromName(std::string_view name);

/// "VT_ARRAY|VT_UI1", or with the prefix stripped "ARRAY|UI1". An object is named as VT_DISPATCH.
std::string VarTypeToText(VARTYPE type, bool stripPrefix);

}  // namespace zor
