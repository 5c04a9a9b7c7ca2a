// The internal report: numbered items that say how much of each of the interpreter's tables is in use.
#pragma once

#include "engine/context.h"

namespace zor {

// Both give nothing for an item that does not exist.

/// A number, or a list with TABs between its entries.
std::optional<std::string> PlainReportItem(InterpreterContext& context, int32_t item, int32_t parameter);

/// The same as lines of the trace, under a label.
std::optional<std::string> LabelledReportItem(InterpreterContext& context, int32_t item, int32_t parameter);

/// The counts that are reported when no item is named.
std::string UsualReportText(InterpreterContext& context);

}  // namespace zor
