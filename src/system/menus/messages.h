// The numbered texts of menu files.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/menus.inc"
#include "resources/declare_messages.inc"
