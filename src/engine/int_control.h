// IntControl is one built-in with about a hundred numbered requests. A request is answered in the
// folder that it belongs to, by a row after its handler:
//
//     INT_CONTROL(21, FindWindowHandle);
#pragma once

#include "engine/value.h"

namespace zor {

struct IntControlCall {
    InterpreterContext& Context;
    /// The four parameters, as texts and read as integers.
    Text<char> P1, P2, P3, P4;
    int32_t Num1, Num2, Num3, Num4;
    /// The text "1" until the handler answers otherwise.
    Value& Result;

    /// Results are texts, numbers too.
    void Answer(int64_t number) { Answer(IntToText(number)); }
    void Answer(std::string_view text) { Result.SetText(text); }
    void Fail(MessageId error) { Context.Fail(error); }
};

using IntControlHandler = void (*)(IntControlCall&);

#define INT_CONTROL(number, ...) extern constinit const ::zor::IntControlHandler kIntControl##number = __VA_ARGS__

/// Null for a number that is the host's to answer. Defined by src/dll.
IntControlHandler FindIntControlRequest(int32_t number);

}  // namespace zor
