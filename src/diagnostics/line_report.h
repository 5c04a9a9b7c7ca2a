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
    bool Terminal = false;  // the error ended the script

    /// Takes the class, value and error of the line that has just run.
    void Capture(InterpreterContext& context, const Value& value);

    /// The same line, seen as it calls a function or a file, or gets control back.
    LineReport AsCall(const InterpreterContext& context, StatementClass kind, bool entering) const;
};

/// What the statement did. The trace also names the value's type.
std::string StatementText(const LineReport& line, bool withType);

struct ErrorDescription {
    std::string Heading;  // a label and the number
    std::string Message;
    bool FromFunction;
};

/// Nothing for a line without an error, and for Exit.
std::optional<ErrorDescription> DescribeError(const InterpreterContext& context, const LineReport& line);

/// What stands in place of a line after the last one.
std::string EndOfJobText();

}  // namespace zor
