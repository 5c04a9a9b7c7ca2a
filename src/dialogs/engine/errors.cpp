/*
 * Records a dialog error in the settings file and the additional error information, then stores it
 * in the context and hands the failure back.
 */
#include "dialogs/engine/errors.h"

#include "engine/errors.h"
#include "engine/settings_store.h"
#include "engine/texts.h"

namespace zor {

Failure ReportDialogError(InterpreterContext& context, MessageId error, std::string_view subject) {
    constexpr size_t kLongestRecord = 254, kLongestExplanation = 511;
    const std::string about(subject);
    WriteIniSetting("Dialog Template", "LastError",
                    Cut<char>(IntToText(Number(error)) + " (" + about + ")", kLongestRecord));
    // Without a subject only the settings record is written, with empty brackets after the number.
    if (!about.empty())
        AppendExtraErrorInfo(context, Cut<char>(LoadText(error) + ":\n\n    " + about, kLongestExplanation));
    return context.Fail(error);
}

Failure ReportBadNumber(InterpreterContext& context, MessageId error, int32_t number) {
    return ReportDialogError(context, error, "--> " + IntToText(number));
}

}  // namespace zor
