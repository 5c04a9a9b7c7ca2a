// Script arrays. They are shared by reference, and live as long as any value holds them.
#pragma once

#include "engine/value.h"

namespace zor {

using Subscripts = std::array<int32_t, kMaxDimensions>;

/// Replaces `result` by a new array whose elements have no value: `CreateArray(context, result, {rows, 3})`.
/// A first size of 0 makes the empty array. Null, with the error stored, on failure.
MyArray* CreateArray(InterpreterContext& context, ValueFields& result, Subscripts sizes, uint8_t creatorFlag = 0);

/// Adds a reference.
inline MyArray* ShareMyArray(MyArray* array) {
    if (array) ++array->References;
    return array;
}

/// Gives up a reference; the last one frees the elements and the block.
void FreeMyArray(InterpreterContext& context, MyArray* array);

/// Keeps an array alive while script code runs that could drop its variable.
class HeldArray {
public:
    HeldArray(InterpreterContext& context, MyArray* array) : context_(context), array_(ShareMyArray(array)) {}
    HeldArray(const HeldArray&) = delete;
    ~HeldArray() { FreeMyArray(context_, array_); }

    MyArray* get() const { return array_; }

private:
    InterpreterContext& context_;
    MyArray* const array_;
};

/// The position of an element, in wrapping arithmetic and without any check.
uint32_t ArrayLinearIndex(const MyArray& array, const Subscripts& subscripts);

/// Null when the position lies outside the array. A single subscript may exceed its dimension.
ArrayElement* ElementAt(const MyArray& array, const Subscripts& subscripts);

/// The element that a text like "1, 2" names; null unless it has a valid subscript for each dimension.
ArrayElement* ElementByText(const MyArray& array, std::string_view subscripts);

/// Sets every element to an integer, a float or an ANSI text.
bool FillArray(InterpreterContext& context, MyArray& array, const ValueFields& value);

/// The text after a bracketed subscript list at the start of `text`; null when there is none.
const char* SkipSubscripts(const char* text);

/// True when `text` begins with a bracketed subscript list and a single '='.
bool IsArrayElementAssignment(const char* text);

}  // namespace zor
