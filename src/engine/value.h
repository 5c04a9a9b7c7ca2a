// Values: owning, copying and converting them.
#pragma once

#include "engine/context.h"

namespace zor {

/// Makes `value` a plain integer, without releasing what it held.
inline void InitValue(ValueFields& value, int32_t integer = 0) {
    value.Variant.vt = VT_EMPTY;
    value.Float = 0;
    value.Integer = integer;
    value.Flags = kInteger;
    value.Array = nullptr;
    value.WideText = 0;
}

void ReleaseContents(InterpreterContext& context, ValueFields& value);

/// Releases all that `value` owns and leaves it without a value (flags 0).
inline void FreeValue(InterpreterContext& context, ValueFields& value) {
    if (value.Has(kOwnsSomething)) ReleaseContents(context, value);
    value.Flags = 0;
}

/// How a copy holds a COM object: as a clone with its own enumeration and events, as a variable does,
/// or as one more reference to the same, as an operand does.
enum class ComCopy { Clone, Share };

/// Replaces `target` by a copy of `source`: texts are duplicated, an array is shared. On failure the
/// error is stored and `target` is unchanged.
bool CopyValue(InterpreterContext& context, const ValueFields& source, ValueFields& target,
               ComCopy how = ComCopy::Clone);

/// True when both hold the very same COM value.
bool SameVariantData(const ValueFields& a, const ValueFields& b);

/// Replaces `target` by `source`, which is left the integer 0.
void MoveValue(InterpreterContext& context, ValueFields& source, ValueFields& target);

/// The value's text in that form; empty when it has none. Valid until the value changes.
template <typename Char>
Text<Char> TextOf(const InterpreterContext& context, const ValueFields& value) {
    if (!value.Has(ForChar<Char>(kAnsiText, kWideText))) return {};
    return context.Heap.At<Char>(ForChar<Char>(value.AnsiText, value.WideText));
}

/// A terminated copy in the string heap; 0, with the error stored, when there is no room.
template <typename Char>
HeapOffset AllocateText(InterpreterContext& context, View<Char> text);

/// Replaces `value` by a text. On failure the error is stored and `value` is unchanged.
template <typename Char>
bool SetStringValue(InterpreterContext& context, ValueFields& value, View<Char> text);

// Conversions add a form to the value. When it cannot be had they answer false and leave the error
// to the caller, unless memory ran out or a COM value failed.

bool ConvertToInteger(InterpreterContext& context, ValueFields& value, bool allowFloat);

/// With `allowFloat` a float is rounded, and the value becomes a plain integer.
inline bool ValueToInteger(InterpreterContext& context, ValueFields& value, bool allowFloat = true) {
    return value.Has(kInteger) || ConvertToInteger(context, value, allowFloat);
}
bool ValueToFloat(InterpreterContext& context, ValueFields& value);
bool ValueToString(InterpreterContext& context, ValueFields& value);
bool ValueToUnicode(InterpreterContext& context, ValueFields& value);

/// ValueToString or ValueToUnicode, storing the usual error on failure.
template <typename Char>
bool RequireText(InterpreterContext& context, ValueFields& value) {
    if (value.Has(ForChar<Char>(kAnsiText, kWideText))) return true;
    if (ForChar<Char>(ValueToString, ValueToUnicode)(context, value)) return true;
    return context.FailIfClear(ForChar<Char>(Error::NotConvertibleToString, Error::NotConvertibleToUnicode));
}

/// The value as ANSI text, without changing it; nothing when it has no text form.
std::optional<std::string> ValueText(InterpreterContext& context, const ValueFields& value);

/// Nothing for a text that is no number, or, with the error stored, one that is too large.
std::optional<double> TextToFloat(InterpreterContext& context, std::string_view text);

/// By the Decimals setting. Nothing, with the error stored, for NaN.
std::optional<std::string> FloatToText(InterpreterContext& context, double value);

/// A ValueRecord that frees itself: every operand, argument and result. It starts as the integer 0.
class Value : public ValueRecord {
public:
    explicit Value(InterpreterContext& context, int32_t integer = 0) : context_(context) {
        InitValue(*this, integer);
        SetSource(kNoTable, kNoSlot);
    }
    Value(Value&& other) noexcept
        : ValueRecord(other), context_(other.context_), sourceArray_(std::exchange(other.sourceArray_, nullptr)) {
        InitValue(other);
        other.ForgetSource();
    }
    Value& operator=(Value&& other) noexcept;
    ~Value() { Reset(); }

    // Each of these replaces the value and forgets its source.

    /// `flags` can mark the integer as a file or buffer handle.
    void SetInteger(int32_t integer, uint32_t flags = kInteger) {
        Reset();
        Integer = integer;
        Flags = flags;
    }
    void SetFloat(double number) {
        SetInteger(0, kFloat);
        Float = number;
    }
    bool SetText(std::string_view text);
    bool SetText(std::wstring_view text);
    bool SetCopy(const ValueFields& source, ComCopy how = ComCopy::Clone);

    /// Becomes an operand that was read from a variable.
    bool Load(const VariableTable& table, Slot slot) {
        const VariableRecord& variable = table[slot];
        if (variable.Flags == kInteger) {
            SetInteger(variable.Integer);
        } else if (!SetCopy(variable, ComCopy::Share)) {
            return false;
        }
        SetSource(table.Id, slot);
        return true;
    }

    /// Becomes an operand that was read from an element. It keeps the array alive for SourceElement.
    bool Load(MyArray& array, ArrayElement& element);

    void ForgetSource() {
        if (sourceArray_) ReleaseSourceArray();
        SetSource(kNoTable, kNoSlot);
    }

    /// Hands what it holds to a record of a host or an extender, and becomes the integer 0.
    ValueRecord Release();

    template <typename Char>
    Text<Char> AsText() const {
        return TextOf<Char>(context_, *this);
    }

private:
    void Reset() {
        FreeValue(context_, *this);
        ForgetSource();
    }
    void SetSource(uint16_t table, Slot slot) {
        SourceElement = nullptr;
        SourceTable = table;
        SourceIndex = slot;
    }
    void ReleaseSourceArray();

    InterpreterContext& context_;
    MyArray* sourceArray_ = nullptr;
};

}  // namespace zor
