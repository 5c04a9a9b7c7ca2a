// The errors of the window, keystroke and mouse functions.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/windows.inc"
#include "resources/declare_messages.inc"
