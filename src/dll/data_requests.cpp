// The requests of DLLServices that read and write variables, array elements and binary buffers.
#include "dll/service_request.h"
#include "engine/array.h"
#include "engine/services.h"
#include "engine/variables.h"
#include "native/binary_buffer.h"

namespace zor::service {
namespace {

/// Some requests take a name only as the table stores it, in lower case.
VariableRecord* FindStoredName(const InterpreterContext& context, std::string_view name) {
    VariableRecord* variable = FindVariable(context, name);
    return variable && name == variable->Name ? variable : nullptr;
}

ArrayElement* FindElement(const ServiceRequest& request) {
    const VariableRecord* variable = FindStoredName(request.Context, request.Text1());
    if (!variable || !variable->Has(kArray) || !variable->Array) return nullptr;
    return ElementByText(*variable->Array, request.Text2());
}

std::string DescribeElement(InterpreterContext& context, const ArrayElement& element) {
    if (element.Flags == 0 || element.Has(kDeclared)) return "---";
    if (auto text = ValueText(context, element)) return *std::move(text);
    if (!element.Has(kComValue)) return "Error - unknown type";
    context.ClearError();
    return "<complex data type>";
}

/// 1 when all of it fitted, 0 when it was cut, -1 without a buffer or without data.
intptr_t CopyIntoBuffer(BinarySlot* buffer, const char* data, intptr_t count) {
    if (!buffer) return -1;
    buffer->Eod = 0;
    if (!data || count <= 0) return -1;
    buffer->Assign({data, static_cast<size_t>(std::min<intptr_t>(count, buffer->Size))});
    return count <= buffer->Size;
}

/// The buffer in the variable text 1, or without such a name the one whose handle is text 2.
BinarySlot* FindBuffer(const ServiceRequest& request) {
    if (request.Text1().empty()) return FindBinarySlot(request.Context, HandleToInt(request.Pointer2));
    const VariableRecord* variable = FindVariable(request.Context, request.Text1());
    return variable && IsBinaryHandle(*variable) ? FindBinarySlot(request.Context, variable->Integer) : nullptr;
}

}  // namespace

intptr_t SetVariableOrBuffer(const ServiceRequest& request) {
    InterpreterContext& context = request.Context;
    const VariableRecord* variable = FindVariable(context, request.Text1());
    if (!variable || !IsBinaryHandle(*variable)) return SetVariable(context, request.Text1(), request.Text2());
    return CopyIntoBuffer(FindBinarySlot(context, variable->Integer), request.Pointer2, request.Number2);
}

intptr_t GetVariable(const ServiceRequest& request) {
    const auto text = GetVariableText(request.Context, request.Text1());
    if (text) CopyOut(request.Pointer2, request.Number1, *text);
    return text.has_value();
}

intptr_t GetVariableTable(const ServiceRequest& request) {
    enum { kSlotsUsed = 1, kRecordAddress };
    const VariableTable& table = *request.Context.Variables;
    const auto slot = static_cast<Slot>(request.Number2);
    if (request.Number1 == kSlotsUsed) return table.SlotsUsed();
    return request.Number1 == kRecordAddress && slot < table.Capacity() ? reinterpret_cast<intptr_t>(&table[slot]) : 0;
}

intptr_t GetElement(const ServiceRequest& request) {
    const ArrayElement* element = FindElement(request);
    if (!element) return 0;
    const std::string text = DescribeElement(request.Context, *element);
    CopyOut(reinterpret_cast<char*>(request.Number2), request.Number1, text);
    return text.size() + 1;
}

intptr_t SetElement(const ServiceRequest& request) {
    InterpreterContext& context = request.Context;
    ArrayElement* element = FindElement(request);
    if (!element) return 0;
    if (element->Has(kArray | kComValue)) {
        const char* refusal = element->Has(kArray) ? "Cannot reassign an array type" : "Cannot reassign a variant type";
        MessageBoxOrLog(context, context.Host.HostWindow, refusal, "DllServices Error", MB_SETFOREGROUND);
        return 0;
    }

    const Text<char> text = reinterpret_cast<const char*>(request.Number2);
    Value value(context);  // stays the integer 0 when the heap is full
    value.SetText(text);
    const size_t length = text.size();
    MoveValue(context, value, *element);
    return length + 1;
}

intptr_t GetComValue(const ServiceRequest& request) {
    enum { kDone, kNoName, kNoVariable, kNoComValue, kNoBuffer, kNotConvertible, kBadChoice };
    enum { kAsText = 1, kTypeName };
    InterpreterContext& context = request.Context;
    if (request.Text1().empty()) return kNoName;
    const VariableRecord* variable = FindStoredName(context, request.Text1());
    if (!variable) return kNoVariable;
    if (!variable->Has(kComValue)) return kNoComValue;
    if (!request.Pointer2 || request.Number2 < 1) return kNoBuffer;
    if (request.Number1 == kTypeName) {
        CopyOut(request.Pointer2, request.Number2, VariantTypeText(*variable));
        return kDone;
    }
    if (request.Number1 != kAsText) return kBadChoice;

    // An error left behind would turn the answer into 0, which here means success.
    const Restore error(context.ErrorNumber);
    Value copy(context);
    if (!copy.SetCopy(*variable, ComCopy::Share) || !ValueToString(context, copy)) return kNotConvertible;
    CopyOut(request.Pointer2, request.Number2, copy.AsText<char>());
    return kDone;
}

intptr_t FillBuffer(const ServiceRequest& request) {
    return CopyIntoBuffer(FindBinarySlot(request.Context, request.Int2()), request.Pointer1,
                          reinterpret_cast<intptr_t>(request.Pointer2));
}

intptr_t GetBufferInfo(const ServiceRequest& request) {
    enum { kMemoryHandle = 1, kSize, kEod };
    const BinarySlot* buffer = FindBuffer(request);
    if (!buffer) return 0;
    switch (request.Number1) {
        case kMemoryHandle: return reinterpret_cast<intptr_t>(buffer->Memory.get());
        case kSize: return buffer->Size;
        case kEod: return buffer->Eod;
        default: return 0;
    }
}

intptr_t PokeBuffer(const ServiceRequest& request) {
    constexpr intptr_t kSetEod = -1;
    BinarySlot* buffer = FindBuffer(request);
    if (!buffer) return 0;
    if (request.Number1 != kSetEod) {
        PokeByte(request.Context, *buffer, request.Int2(), request.Int1());
    } else if (buffer->Holds(0, request.Number2)) {
        buffer->Eod = request.Int2();
    }
    return buffer->Eod;
}

}  // namespace zor::service
