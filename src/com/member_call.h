// One call of one member of an object.
#pragma once

#include "com/com_object.h"

namespace zor {

struct MemberArgument {
    Value Given;
    /// The type that the script asked for, which goes before that of the parameter.
    VARTYPE Prefix = VT_EMPTY;
};

struct MemberCall {
    std::wstring Name;
    std::vector<MemberArgument> Arguments;
    /// The names of the last arguments.
    std::vector<std::wstring> ArgumentNames;
    /// Makes the call a property put.
    std::optional<Value> PutValue;
};

/// Converts the arguments, calls the member, and writes output arguments back to where they came from.
/// False, with the error stored, when that fails or an event handler that ran meanwhile did.
bool InvokeMember(InterpreterContext& context, ComObjectHolder& object, MemberCall& call, ServerVariant& result);

}  // namespace zor
