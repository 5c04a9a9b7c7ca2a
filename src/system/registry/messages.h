// The numbered texts of the registry functions.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/registry.inc"
#include "resources/declare_messages.inc"
