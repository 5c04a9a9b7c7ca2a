// The numbers of this folder's errors and other texts.
#pragma once

#include "engine/messages.h"

#define MESSAGE_LIST "resources/messages/native.inc"
#include "resources/declare_messages.inc"
