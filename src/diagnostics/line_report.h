// What a line did, in the words that the trace and the debugger share.
#pragma once

#include "engine/value.h"

namespace zor {

struct LineReport {
    std::string Text;
    StatementState Statement;
    std::string TypeText = "INT";
    std::string ValueText = "0";
    MessageId ErrorNumber = Error::None;
    int32_t CarriedError = 0;  // with UserErrorText, what stood behind ErrorNumber as the line ended
    std::string UserErrorText;
    bool Terminal = false;  // the error ended the script
    bool Running = false;   // the facts other than the text are due when the line now running ends

    /// The line now beginning, whose other facts are taken when it ends.
    static LineReport Beginning(const InterpreterContext& context);
    /// The line now running, told without its text; its other facts are taken when it ends.
    static LineReport Untitled();
    /// The line now ending, whole.
    static LineReport Ending(InterpreterContext& context, const Value& value);

    /// Takes the class, value and error of the line that has just run.
    void Capture(InterpreterContext& context, const Value& value);
    /// Captures only when this is the report of the line that has just run, begun as it began; true then.
    bool Finish(InterpreterContext& context, const Value& value);
};

/// The line now running as it calls a function or a file. The line's own value and error are told in its own
/// report, when it ends.
LineReport CallReport(const InterpreterContext& context, StatementClass kind);
/// The same line as it gets control back, with the error of the last line that the callee ran, so that a trace
/// that did not follow the callee still tells why it failed. `carried` is what stood behind that error.
LineReport ReturnReport(const InterpreterContext& context, StatementClass kind, int32_t carried);

/// What the trace and the debugger are about to tell of the code now running. A called file or function has
/// its own, so that the lines that it runs never mix with the line that called it.
struct LineReports {
    LineReport Traced;   // what the next record of the trace describes
    LineReport Stepped;  // what the debugger shows next as the line executed last
};

LineReports& ReportsOf(InterpreterContext& context);

/// What the statement did. The trace also names the value's type.
std::string StatementText(const LineReport& line, bool withType);

struct ErrorDescription {
    std::string Heading;  // a label and the number
    std::string Message;
    bool FromFunction;
};

/// Nothing for a line without an error, and for Exit.
std::optional<ErrorDescription> DescribeError(const LineReport& line);

/// What stands in place of a line after the last one.
std::string EndOfJobText();

}  // namespace zor
