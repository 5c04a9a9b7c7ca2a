// Collects #DefineFunction and #DefineSubroutine blocks as the line loop passes over them.
#pragma once

#include "engine/functions.h"
#include "engine/script_text.h"

namespace zor {

/// A definition whose end has not been read yet.
struct OpenDefinition {
    UdfRecord Function;
    int32_t BodyStart = 0;
    bool IsRepeat = false;  // the name is taken, and the first definition stays
};

// Both give the error that ends the run, or Error::None.

MessageId BeginDefinition(const InterpreterContext& context, std::unique_ptr<OpenDefinition>& open, Directive directive,
                          std::string_view line, int32_t bodyStart);
MessageId EndDefinition(InterpreterContext& context, std::unique_ptr<OpenDefinition>& open, Directive directive,
                        const ScriptBuffer& buffer, int32_t bodyEnd);

}  // namespace zor
