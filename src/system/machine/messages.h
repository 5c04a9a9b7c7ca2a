// The numbered texts of system parameters and machine information.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/machine.inc"
#include "resources/declare_messages.inc"
