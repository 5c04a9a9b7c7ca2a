// How the Dialog engine explains its errors.
#pragma once

#include "dialogs/messages.h"
#include "engine/context.h"

#define MESSAGE_LIST "resources/messages/dialog_engine.inc"
#include "resources/declare_messages.inc"

namespace zor {

/// Stores an error, and notes what it is about in the settings file and the additional information.
Failure ReportDialogError(InterpreterContext& context, MessageId error, std::string_view subject = {});

/// The same for an error about a control, request or option number.
Failure ReportBadNumber(InterpreterContext& context, MessageId error, int32_t number);

}  // namespace zor
