// Calling a function whose parameters are known only at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zor {

/// One call. The assembly code in call_thunk.cpp relies on the order of the fields.
struct NativeCall {
    static constexpr size_t kMaxArguments = 15;
    static constexpr size_t kMaxWords = kMaxArguments * sizeof(double) / sizeof(uintptr_t);

    double FloatResult = 0;
    void* Function = nullptr;
    uintptr_t Result = 0;
    /// The stack pointer before the arguments were pushed, and after the function returned. They differ
    /// when a 32-bit function did not remove exactly its arguments.
    uintptr_t StackBefore = 0, StackAfter = 0;
    size_t WordCount = 0;
    /// The arguments as they are to lie on the stack.
    std::array<uintptr_t, kMaxWords> Words{};

    void AddWord(uintptr_t word) { Words[WordCount++] = word; }
    void AddDouble(double number);
};

/// Makes the call. The caller's stack is intact afterwards, whatever the function removed from it.
extern "C" void __cdecl CallThroughThunk(NativeCall* call);

}  // namespace zor
