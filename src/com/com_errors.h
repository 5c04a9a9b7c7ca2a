// From the failures of COM to the errors of a script.
#pragma once

#include "com/messages.h"
#include "engine/context.h"

namespace zor {

/// Notes the failure in the settings file, under the name of the place where it happened, and gives its error.
MessageId HresultToErrorNumber(HRESULT result, std::string_view label);

/// Stores that error.
inline Failure FailWithHresult(InterpreterContext& context, HRESULT result, std::string_view label) {
    return context.Fail(HresultToErrorNumber(result, label));
}

/// Puts what a server said about its failure into the additional error information and the settings file.
void ShowComException(InterpreterContext& context, BSTR source, BSTR description);

}  // namespace zor
