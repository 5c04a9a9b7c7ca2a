// The numbered texts of the clipboard, DDE and help.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/exchange.inc"
#include "resources/declare_messages.inc"
