// The errors and texts of the built-in library.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/library.inc"
#include "resources/declare_messages.inc"
