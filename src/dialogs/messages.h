// The numbered texts of the dialogs.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/dialogs.inc"
#include "resources/declare_messages.inc"
