// The errors and texts of the file built-ins.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/files.inc"
#include "resources/declare_messages.inc"
