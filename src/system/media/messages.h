// The numbered texts of multimedia.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/media.inc"
#include "resources/declare_messages.inc"
