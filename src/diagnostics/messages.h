// The numbered texts of the trace and the debugger.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/diagnostics.inc"
#include "resources/declare_messages.inc"
