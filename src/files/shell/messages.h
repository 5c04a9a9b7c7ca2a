// The errors of shortcuts and of the file and folder dialogs.
#pragma once

#include "files/messages.h"

#define MESSAGE_LIST "resources/messages/shell_files.inc"
#include "resources/declare_messages.inc"
