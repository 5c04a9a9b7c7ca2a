// DLLServices: the one entry through which hosts and extenders reach into an interpreter.
#include "engine/variables.h"

namespace zor {

extern "C" intptr_t __cdecl DLLServices(HGLOBAL handle, int16_t request, void* text1, void* text2, intptr_t number1,
                                        intptr_t) {
    const LockedContext locked(handle);
    if (!locked || !locked->Variables) return 0;
    InterpreterContext& context = *locked;
    const Restore error(context.ErrorNumber, Error::None);
    const Text<char> first = request == ZOR_GET_LOGGED ? "" : static_cast<const char*>(text1);

    switch (request) {
        case ZOR_SET_PRODUCT_TEXTS: context.Host.AboutProductLine = first; return 1;
        case ZOR_GET_RUN_ERROR: return Number(context.RunErrorNumber);
        case ZOR_GET_RUN_RESULT: return static_cast<intptr_t>(context.LastRunResult);
        case ZOR_GET_LAST_LINE_OFFSET: return context.Run.LastLine.Offset;
        case ZOR_SET_PARAMETERS: return DoParseData(context, first);
        case ZOR_SET_LOG_MODE: return std::exchange(context.Settings.LogMode, static_cast<int32_t>(number1));
        case ZOR_SET_SCRIPT_FILE: context.Run.CurrentScriptFile = first; return 1;
        case ZOR_GET_LOGGED:
            XStrCopy(static_cast<char*>(text1), context.Errors.LastLoggedText, number1);
            XStrCopy(static_cast<char*>(text2), context.Errors.LastLoggedCaption, number1);
            return !context.Errors.LastLoggedCaption.empty();
        default: return 0;
    }
}

}  // namespace zor
