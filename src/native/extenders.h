// Extenders: DLLs that add functions to the language. The host's callback speaks the same protocol.
#pragma once

#include <unordered_set>

#include "engine/value.h"
#include "native/messages.h"

namespace zor {

constexpr int kMaxExtenders = 10;

/// The generations of the protocol; zor/extender.h has their records.
enum class ExtenderInterface : int32_t { V1 = 1, V2, V3, V4, V5, Wide = 100005 };

struct ExtenderSlot {
    OwnedModule Module;      // none while the slot is free
    uintptr_t Instance = 0;  // the extender's own word
    ExtenderInterface Interface = ExtenderInterface::V1;
};

/// The token field of an extender's keyword is (slot + 1) * this + the extender's number for the function.
constexpr uint32_t kFunctionsPerSlot = 10000;

class FlatArrays;

/// What the result callbacks need of the call that is in progress.
struct ExtenderCall {
    std::string ErrorText;  // empty until the function gives one
    FlatArrays* Arrays = nullptr;
};

struct ExtenderState : SubsystemState {
    std::array<ExtenderSlot, kMaxExtenders> Slots;
    ExtenderCall* Current = nullptr;
    /// Arrays made for an extender, which holds their first reference until it stores or frees them.
    /// Every other array that it sees is only lent.
    std::unordered_set<MyArray*> UnclaimedArrays;
};

/// Null when the extender lacks the entry point of its interface.
void* FindEntryPoint(HMODULE module, ExtenderInterface interfaceCode);

/// The full paths, in the order of the slots.
std::vector<std::string> LoadedExtenderFiles(InterpreterContext& context);

/// What FileVerInfo gives as a file's "#FileVersion"; empty when that fails. No error is left.
std::string FileVersionText(InterpreterContext& context, std::string_view path);

/// The block for one call. Requests other than function calls have no `result`.
ExtenderServices MakeExtenderServices(InterpreterContext& context, ValueRecord* result = nullptr);

/// Tells every extender that the interpreter is being torn down.
void ShutdownExtenders(InterpreterContext& context);

/// Frees the arrays that they left behind, and their DLLs.
void UnloadExtenders(InterpreterContext& context);

}  // namespace zor
