// The errors of the functions that start programs.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/launch.inc"
#include "resources/declare_messages.inc"
