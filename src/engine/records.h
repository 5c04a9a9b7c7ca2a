// The records that hold values. Hosts and extenders see them, so their layout is fixed.
#pragma once

#include <array>
#include <span>

#include "zor/host.h"

namespace zor {

/// The forms in which a value is present. A conversion adds its form and keeps the others.
enum ValueFlags : uint32_t {
    kInteger = 0x1,
    kAnsiText = 0x2,
    kFileHandle = 0x4,  // with kInteger
    kDeclared = 0x8,    // a name that was read but never assigned
    kFloat = 0x20,
    kBinaryHandle = 0x40,  // with kInteger
    kWideText = 0x80,
    kArray = 0x100,
    kComValue = 0x200,
    kComObject = 0x400,  // with kComValue: an object that the script owns
    kTemporary = 0x800,  // the hidden variable of a ForEach loop

    kAnyText = kAnsiText | kWideText,
    kOwnsSomething = kAnyText | kArray | kComValue,
    kAnyValue = kOwnsSomething | kInteger | kFloat,
};

/// The position of a block in the string heap; 0 is no block.
using HeapOffset = uint32_t;

/// The index of a variable in its table.
using Slot = uint16_t;
constexpr Slot kNoSlot = 0xFFFF;
constexpr Slot kElementSlot = 0xFFFE;  // as a value's source: an array element
constexpr uint16_t kNoTable = 0xFFFF;

constexpr size_t kMaxNameLength = 30;
constexpr size_t kMaxDimensions = 5;

struct MyArray;

#ifndef _WIN64
#pragma pack(push, 4)
#endif

/// A value. Whoever holds one owns its texts, its COM value and one reference to its array.
struct ValueFields {
    VARIANT Variant;
    double Float;
    int32_t Integer;
    uint32_t Flags;
    union {
        HeapOffset AnsiText;
        MyArray* Array;
    };
    HeapOffset WideText;

    /// True when any of the given ValueFlags is set.
    bool Has(uint32_t flags) const { return (Flags & flags) != 0; }
    /// A COM array, or a reference to one.
    bool HasComArray() const {
        return Has(kComValue) &&
               ((Variant.vt == (VT_BYREF | VT_VARIANT) ? Variant.pvarVal->vt : Variant.vt) & VT_ARRAY);
    }
};

/// Flags of 0 mean that the element was never assigned.
struct ArrayElement : ValueFields {
    uint32_t Reserved;
};

struct VariableRecord : ValueFields {
    uint32_t Reserved;
    char Name[kMaxNameLength + 1];
    uint8_t IsGlobal;
};

/// An operand, argument or result, which remembers where it was read from.
struct ValueRecord : ValueFields {
    ArrayElement* SourceElement;
    Slot SourceIndex;
    uint16_t SourceTable;

    bool IsFromVariable() const { return SourceIndex < kElementSlot; }
};

/// An array's header. Its elements follow in the same block, the last subscript varying fastest.
struct MyArray {
    std::array<uint32_t, kMaxDimensions> Sizes;
    uint8_t DimensionCount;
    uint8_t CreatorFlag;
    ArrayElement* Data;
    uint32_t ElementCount;
    uint32_t DataSize;
    uint32_t References;

    std::span<ArrayElement> Elements() const { return {Data, ElementCount}; }
};

#ifndef _WIN64
#pragma pack(pop)
static_assert(sizeof(ValueFields) == 40 && offsetof(ValueFields, Float) == 16 && offsetof(ValueFields, Flags) == 28);
static_assert(sizeof(ArrayElement) == 44 && sizeof(ValueRecord) == 48);
static_assert(sizeof(MyArray) == 40 && offsetof(MyArray, Data) == 24);
#endif
static_assert(sizeof(VariableRecord) <= ZOR_VARIABLE_RECORD_SIZE);

}  // namespace zor
