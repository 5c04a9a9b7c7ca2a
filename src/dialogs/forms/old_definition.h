// Reading a dialog's definition in format 4.0 or 5.0 from the script's variables.
#pragma once

#include "dialogs/forms/form_field.h"
#include "engine/context.h"

namespace zor {

struct OldDefinition {
    std::string Caption;
    POINT Position{};  // in pixels, like the size
    SIZE Size{};
    std::vector<FormField> Fields;
};

/// False with the error stored.
bool ReadOldDefinition(InterpreterContext& context, std::string_view name, OldDefinition& definition);

/// A position in pixels as a definition would give it.
POINT InDialogUnits(POINT pixels);

}  // namespace zor
