/*
 * Manages records that can hold several forms of one value at once, with flags that tell which are
 * present. Most conversions add a form beside the others, while rounding a float replaces the
 * whole value. Copies and new texts are built in a local record and moved into the target once
 * complete, so a failure leaves the target alone. Texts are owned through offsets into
 * context.Heap, and arrays through shared references. Value puts ownership around these functions
 * and also remembers the variable or element that an operand was read from.
 */
#include "engine/value.h"

#include <cmath>
#include <cstring>

#include "engine/array.h"
#include "engine/services.h"

namespace zor {
namespace {

/// Leading blanks, any number of signs, then digits to the end.
bool SpellsInteger(std::string_view text) {
    // For a text of blanks alone the search finds nothing, and the minimum turns that into the
    // full length; the empty rest is then refused.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text.remove_prefix(std::min(text.find_first_not_of("+-"), text.size()));
    return !text.empty() && std::ranges::all_of(text, IsDigit<char>);
}

bool RoundToInteger(InterpreterContext& context, ValueFields& value) {
    constexpr double kLargestRounded = 2147483645.0;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double rounded = std::trunc(value.Float < 0 ? value.Float - 0.5 : value.Float + 0.5);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(rounded) <= kLargestRounded)) return false;
    // A text form such as "2.5" would no longer match the rounded number, so all forms go.
    FreeValue(context, value);
    InitValue(value, static_cast<int32_t>(rounded));
    return true;
}

/// A COM value that will not become a number is the caller's error to name.
bool ConvertComNumber(InterpreterContext& context, ValueFields& value, ValueFlags form) {
    if (ConvertVariantValue(context, form, value)) return true;
    context.ClearError();
    return false;
}

// The value must not have a text of this type yet, because its offset is overwritten without being
// freed. The flag is set only once the offset is stored.
template <typename Char>
bool AddText(InterpreterContext& context, ValueFields& value, View<Char> text) {
    const HeapOffset offset = AllocateText(context, text);
    if (!offset) return false;
    *ForChar<Char>(&value.AnsiText, &value.WideText) = offset;
    value.Flags |= ForChar<Char>(kAnsiText, kWideText);
    return true;
}

/// The value's text of the other character type; nothing under a code page that the system does not know.
template <typename Char>
std::optional<String<Char>> ConvertOtherText(const InterpreterContext& context, const ValueFields& value) {
    const auto other = TextOf<TypeForChar<Char, wchar_t, char>>(context, value);
    String<Char> converted = Convert<Char>(other, context.Settings.ContextCodePage);
    // An empty result counts as a failure only if there was something to convert; an empty text
    // converts to an empty text.
    if (converted.empty() && !other.empty()) return std::nullopt;
    return converted;
}

// The order of the tests decides which form is spelled. A text comes before a number, so "007"
// that was also read as 7 stays "007" in the other character type. An integer comes before a
// float, so 3 with an added float form is spelled as the integer.
template <typename Char>
bool ValueToText(InterpreterContext& context, ValueFields& value) {
    constexpr ValueFlags kForm = ForChar<Char>(kAnsiText, kWideText);

    if (value.Has(kForm)) return true;
    if (value.Has(kArray)) return false;
    if (value.Has(kComValue)) return ConvertVariantValue(context, kForm, value);
    if (value.Has(kAnyText)) {
        const auto converted = ConvertOtherText<Char>(context, value);
        return converted && AddText<Char>(context, value, *converted);
    }
    if (value.Has(kInteger)) return AddText<Char>(context, value, Convert<Char, char>(IntToText(value.Integer)));
    if (!value.Has(kFloat)) return false;
    const auto text = FloatToText(context, value.Float);
    return text && AddText<Char>(context, value, Convert<Char, char>(*text));
}

/// Fills `copy`, which holds nothing yet. After a failure it holds the part that was copied.
bool CopyContents(InterpreterContext& context, const ValueFields& source, ValueFields& copy, ComCopy how) {
    if (source.Has(kComValue)) {
        const auto copyVariant = how == ComCopy::Share ? ShareVariantValue : CopyVariantValue;
        if (!copyVariant(context, source, copy)) return false;
        // Set only after the variant was copied, so that freeing a failed copy does not clear a
        // variant it never received.
        copy.Flags |= source.Flags & (kComValue | kComObject);
    }
    if (source.Has(kArray)) {
        copy.Array = ShareMyArray(source.Array);
        // An array and an ANSI text exclude each other, as they do in ReleaseContents; a wide text
        // is independent of both.
        copy.Flags |= kArray;
    } else if (source.Has(kAnsiText) && !AddText<char>(context, copy, TextOf<char>(context, source))) {
        return false;
    }
    return !source.Has(kWideText) || AddText<wchar_t>(context, copy, TextOf<wchar_t>(context, source));
}

}  // namespace

void ReleaseContents(InterpreterContext& context, ValueFields& value) {
    // Releasing a COM object can run script code, which must not find the half-freed value.
    ValueFields old = value;
    InitValue(value);

    if (old.Has(kArray)) {
        FreeMyArray(context, old.Array);
    } else if (old.Has(kAnsiText)) {
        context.Heap.Free(old.AnsiText);
    }
    if (old.Has(kWideText)) context.Heap.Free(old.WideText);
    if (old.Has(kComValue)) ClearVariant(context, old);
}

// The source is read in full before the target is touched. The two may therefore be the same
// record, or the source may be an element of an array that only the target holds.
bool CopyValue(InterpreterContext& context, const ValueFields& source, ValueFields& target, ComCopy how) {
    ValueFields copy;
    InitValue(copy, source.Integer);
    copy.Float = source.Float;
    // The ownership flags start cleared, and CopyContents sets each one again as its part arrives.
    // With the source's flags, a failed copy would release parts it does not have.
    copy.Flags = source.Flags & ~(kOwnsSomething | kComObject | kTemporary);
    if (!CopyContents(context, source, copy, how)) {
        FreeValue(context, copy);
        return false;
    }
    MoveValue(context, copy, target);
    return true;
}

// Compares bytes, not contents: two strings with equal characters at different addresses differ,
// while two records with the same type and interface pointer match if their other bytes do too.
bool SameVariantData(const ValueFields& a, const ValueFields& b) {
    return a.Has(kComValue) && b.Has(kComValue) && std::memcmp(&a.Variant, &b.Variant, sizeof(VARIANT)) == 0;
}

void MoveValue(InterpreterContext& context, ValueFields& source, ValueFields& target) {
    // Moving a value onto itself would reset it and then free its contents.
    if (&source == &target) return;
    ValueFields old = std::exchange(target, source);
    // The contents now belong to the target, so the source is reset without releasing them. The
    // target's old contents are freed last, when both records are in order.
    InitValue(source);
    FreeValue(context, old);
}

template <typename Char>
HeapOffset AllocateText(InterpreterContext& context, View<Char> text) {
    // One character more for the terminator, so even an empty text takes up room.
    const HeapOffset offset = context.Heap.Allocate((text.size() + 1) * sizeof(Char));
    if (!offset) return context.Fail(Error::OutOfStringMemory);
    *std::ranges::copy(text, context.Heap.At<Char>(offset)).out = 0;
    return offset;
}
// The template's body is only in this file, so callers elsewhere link to these two instances.
template HeapOffset AllocateText(InterpreterContext&, View<char>);
template HeapOffset AllocateText(InterpreterContext&, View<wchar_t>);

template <typename Char>
bool SetStringValue(InterpreterContext& context, ValueFields& value, View<Char> text) {
    // Starts without any form, so the result holds the text alone and no number left from before.
    ValueFields fresh{};
    if (!AddText(context, fresh, text)) return false;
    MoveValue(context, fresh, value);
    return true;
}
template bool SetStringValue(InterpreterContext&, ValueFields&, View<char>);
template bool SetStringValue(InterpreterContext&, ValueFields&, View<wchar_t>);

bool ConvertToInteger(InterpreterContext& context, ValueFields& value, bool allowFloat) {
    // A float form is used before any text. The text "2.5" that was also read as a float is
    // rounded to 3 if floats are allowed, and loses its text.
    if (value.Has(kFloat)) return allowFloat && RoundToInteger(context, value);
    if (value.Has(kComValue) && !IsVariantString(value)) {
        return (allowFloat || !VariantNeedsFloat(value)) && ConvertComNumber(context, value, kInteger);
    }
    // Wide and COM strings gain an ANSI form here, which stays even if the text turns out to be no
    // integer. "  42" passes, "4.2" does not.
    if (!value.Has(kAnyText | kComValue) || !ValueToString(context, value)) return false;

    const std::string_view text = TextOf<char>(context, value);
    if (!SpellsInteger(text)) return false;
    value.Integer = TextToInt(text);
    value.Flags |= kInteger;
    return true;
}

bool ValueToFloat(InterpreterContext& context, ValueFields& value) {
    if (value.Has(kFloat)) return true;
    if (value.Has(kComValue) && !IsVariantString(value)) return ConvertComNumber(context, value, kFloat);

    // Every 32-bit integer fits a double exactly, so this needs no check. A COM string is parsed
    // as text even if it also has an integer form.
    if (value.Has(kInteger) && !value.Has(kComValue)) {
        value.Float = value.Integer;
    } else {
        if (!value.Has(kAnyText | kComValue) || !ValueToString(context, value)) return false;
        const auto number = ParseFloat(TextOf<char>(context, value));
        // An infinite result is refused without storing an error here, unlike in TextToFloat.
        if (!number || std::isinf(*number)) return false;
        value.Float = *number;
    }
    value.Flags |= kFloat;
    return true;
}

bool ValueToString(InterpreterContext& context, ValueFields& value) {
    return ValueToText<char>(context, value);
}

bool ValueToUnicode(InterpreterContext& context, ValueFields& value) {
    return ValueToText<wchar_t>(context, value);
}

std::optional<std::string> ValueText(InterpreterContext& context, const ValueFields& value) {
    if (value.Has(kAnsiText)) return TextOf<char>(context, value).str();
    if (value.Has(kWideText)) return ConvertOtherText<char>(context, value);
    if (value.Has(kInteger)) return IntToText(value.Integer);
    if (value.Has(kFloat)) return FloatToText(context, value.Float);

    // Conversion adds forms to a value, so it is done on a temporary copy. Sharing avoids a clone
    // of a COM object just to read its text.
    Value copy(context);
    if (!value.Has(kComValue) || !copy.SetCopy(value, ComCopy::Share) || !ValueToString(context, copy))
        return std::nullopt;
    return copy.AsText<char>().str();
}

std::optional<double> TextToFloat(InterpreterContext& context, std::string_view text) {
    const auto number = ParseFloat(text);
    if (!number || !std::isinf(*number)) return number;
    context.Fail(Error::MathOverflow);
    return std::nullopt;
}

std::optional<std::string> FloatToText(InterpreterContext& context, double value) {
    if (!std::isnan(value)) return FormatFloat(value, context.Settings.Decimals);
    context.Fail(Error::NotANumber);
    return std::nullopt;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Takes over the old contents and frees them on return, when both values are in order. The
    // context reference cannot be rebound, so both values must belong to the same context.
    const Value old(std::move(*this));
    static_cast<ValueRecord&>(*this) = other;
    // Must come before Release, which would otherwise give up the array reference that this value
    // is taking over.
    sourceArray_ = std::exchange(other.sourceArray_, nullptr);
    other.Release();
    return *this;
}

bool Value::SetText(std::string_view text) {
    // Done first, so the source is forgotten even if the text cannot be stored and the value stays
    // as it was.
    ForgetSource();
    return SetStringValue(context_, *this, text);
}

bool Value::SetText(std::wstring_view text) {
    ForgetSource();
    return SetStringValue(context_, *this, text);
}

bool Value::SetCopy(const ValueFields& source, ComCopy how) {
    // The copy comes before ForgetSource, because the source may be an element of the very array
    // that sourceArray_ keeps alive.
    const bool copied = CopyValue(context_, source, *this, how);
    ForgetSource();
    return copied;
}

bool Value::Load(MyArray& array, ArrayElement& element) {
    MyArray* const holder = ShareMyArray(&array);  // first, in case this value held the only reference
    const bool copied = SetCopy(element, ComCopy::Share);
    // Set after SetCopy, which forgets the previous source. This happens after a failed copy too,
    // so the extra reference has an owner that will release it.
    sourceArray_ = holder;
    SetSource(kNoTable, kElementSlot);
    SourceElement = &element;
    return copied;
}

// Nothing is freed: the caller now owns the contents. The array reference is given up, so the
// record's SourceElement holds good only while something else keeps the array.
ValueRecord Value::Release() {
    const ValueRecord record = *this;
    InitValue(*this);
    ForgetSource();
    return record;
}

void Value::ReleaseSourceArray() {
    // The member is cleared before the array is freed, so the same reference cannot be released
    // twice.
    FreeMyArray(context_, std::exchange(sourceArray_, nullptr));
}

}  // namespace zor
