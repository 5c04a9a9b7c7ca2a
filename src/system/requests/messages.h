// The errors of the IntControl requests about windows and the system.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/requests.inc"
#include "resources/declare_messages.inc"
