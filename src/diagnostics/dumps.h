// Snapshots of the interpreter's tables. Each goes into the trace, whatever its mode.
#pragma once

#include "engine/context.h"

namespace zor {

void DumpFunctionTable(InterpreterContext& context);
void DumpVariableTable(InterpreterContext& context);
void DumpStructureStack(InterpreterContext& context);
void DumpSettingsIni(InterpreterContext& context);
void DumpKeywordLookup(InterpreterContext& context);

/// One item of the internal report, or with an empty `item` the usual ones.
void DumpInternalInfo(InterpreterContext& context, std::string_view item, int32_t parameter);

}  // namespace zor
