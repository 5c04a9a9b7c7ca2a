// The errors of the icon built-ins.
#pragma once

#include "files/messages.h"

#define MESSAGE_LIST "resources/messages/icons.inc"
#include "resources/declare_messages.inc"
