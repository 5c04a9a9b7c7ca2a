// The engine's helpers for hosts and extenders. Each takes the locked context first.
#include "engine/array.h"
#include "engine/evaluator.h"
#include "engine/texts.h"
#include "engine/variables.h"

namespace zor {
namespace {

template <typename Char>
int32_t CopyText(const InterpreterContext* context, HINSTANCE module, uint32_t id, Char* buffer, int32_t size) try {
    InitPlatform();
    if (id == 0) ForgetLanguage();
    const std::string text = LoadText(static_cast<MessageId>(id), module ? module : DllInstance());
    const UINT codePage = context ? context->Settings.ContextCodePage : CP_ACP;
    const size_t copied = XStrCopy(buffer, Convert<Char, char>(text, codePage), std::max(size, 0));
    return static_cast<int32_t>(kIsWide<Char> ? text.size() : copied);
} catch (const std::exception&) {
    return 0;
}

}  // namespace

extern "C" {

HeapOffset __cdecl VMalloc(InterpreterContext* context, uint32_t size) {
    return Guarded(*context, [&] { return context->Heap.Allocate(size); });
}

void __cdecl VFree(InterpreterContext* context, HeapOffset offset) {
    Guarded(*context, [&] { context->Heap.Free(offset); });
}

uint32_t __cdecl find_var(InterpreterContext* context, const char* name, int32_t complain) {
    const Text<char> wanted = name;
    const Slot slot = context->Variables && wanted.size() <= kMaxNameLength
                          ? context->Variables->Find(VariableName(wanted))
                          : kNoSlot;
    return Guarded(*context, [&] { return RequireValue(*context, slot, complain); }) ? slot : kNoSlot;
}

void __cdecl get_token(InterpreterContext* context) {
    Guarded(*context, [&] { NextToken(*context); });
}

void __cdecl get_string_token(InterpreterContext* context) {
    NextWord(*context);
}

void __cdecl putback(InterpreterContext* context) {
    PutBack(*context);
}

/// Exported as ProcessSubExpression. The record is overwritten, and the caller owns what it then holds.
void __cdecl ExportedSubExpression(InterpreterContext* context, ValueRecord* record, int32_t allowAssignment) {
    Value result(*context);
    Guarded(*context, [&] { (allowAssignment ? ProcessExpressionStatement : ProcessSubExpression)(*context, result); });
    *record = result.Release();
}

int32_t __cdecl LoadMyString(InterpreterContext* context, HINSTANCE module, uint32_t id, char* buffer, int32_t size) {
    return CopyText(context, module, id, buffer, size);
}

int32_t __cdecl LoadMyStringW(InterpreterContext* context, HINSTANCE module, uint32_t id, wchar_t* buffer,
                              int32_t size) {
    return CopyText(context, module, id, buffer, size);
}

/// 1 for an array with dimensions, 0 for the empty array, -1 on an error.
int32_t __cdecl CreateMyArray(InterpreterContext* context, ValueRecord* record, int32_t size1, int32_t size2,
                              int32_t size3, int32_t size4, int32_t size5, uint8_t creatorFlag, int32_t sizesGiven) {
    Subscripts sizes{size1, size2, size3, size4, size5};
    std::fill(sizes.begin() + std::clamp<int32_t>(sizesGiven, 0, kMaxDimensions), sizes.end(), 0);
    ValueFields created{};
    if (!CreateArray(*context, created, sizes, creatorFlag)) return -1;
    record->Array = created.Array;
    record->Flags = kArray;
    return created.Array->DimensionCount > 0;
}

}  // extern "C"
}  // namespace zor
