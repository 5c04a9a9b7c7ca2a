// Subscripts as COM syntax reads them: all of them first, and only then against an array.
#pragma once

#include "com/safe_array.h"

namespace zor {

struct SubscriptList {
    Subscripts Values{};
    size_t Count = 0;

    std::span<const int32_t> Given() const { return std::span(Values).first(Count); }
};

/// Reads `[i, j]`, whose '[' is the current token or the next. The ']' is current afterwards.
bool ReadArraySubscripts(InterpreterContext& context, SubscriptList& subscripts);

/// Reads subscripts, and replaces a script or COM array by the element that they name.
bool ReplaceByElement(InterpreterContext& context, Value& array);

}  // namespace zor
