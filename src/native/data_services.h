// The exports through which extenders and hosts read and write variables, arrays and buffers. Each
// answers a small code of its own (see docs/services.md) and leaves the script's error number alone.
#pragma once

#include "zor/extender.h"

namespace zor {

extern "C" {
ZorDllVarHandler DllVarHandler;
ZorDllVarHandlerW DllVarHandlerW;
ZorDllArrHandler DllArrHandler;
ZorDllArrayServices DllArrayServices;
ZorDllArrayStrings DllArrayStringsToAnsi;
ZorDllArrayStrings DllArrayStringsToUnicode;
ZorDllArraySwapElements DllArraySwapElements;
ZorDllBinaryServices DllBinaryServices;
ZorDllStoreErrorInfo DllStoreErrorInfo;
}

}  // namespace zor
