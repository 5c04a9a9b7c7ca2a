// The error numbers of COM automation.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/com.inc"
#include "resources/declare_messages.inc"
