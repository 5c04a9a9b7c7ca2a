// Numbers to and from text, the same way wherever a script can see them.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

/// Upper-case digits, a leading "-" for a negative value. The radix is 2 to 36.
std::string IntToText(int64_t value, int radix = 10);

/// Blanks, one sign, then digits up to the first other character; wraps modulo 2^32. No digits give 0.
template <typename Char>
int32_t TextToInt(View<Char> text) {
    size_t at = std::min(text.find_first_not_of(' '), text.size());
    const bool negative = at < text.size() && text[at] == '-';
    if (negative || (at < text.size() && text[at] == '+')) ++at;

    uint32_t value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) value = value * 10 + (text[at] - '0');
    return static_cast<int32_t>(negative ? 0 - value : value);
}

/// Digits of the radix only, without sign or blanks; wraps modulo 2^32. The empty text is 0.
std::optional<uint32_t> TextToIntRadix(std::string_view text, int radix);

/// The value of a run of decimal digits; wraps modulo 2^64 and stops at any other character.
uint64_t DecimalToInt64(std::string_view digits);

/// One optional sign and decimal digits, with blanks and TABs around them. No digits at all pass too.
template <typename Char>
bool IsIntegerText(View<Char> text) {
    text = Trim(text);
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
    return std::ranges::all_of(text, IsDigit<Char>);
}

/// The same shape with hexadecimal digits.
bool IsHexText(std::string_view text);

/// The float that a whole text spells, after optional white space; infinity when it is too large.
std::optional<double> ParseFloat(std::string_view text);

/// Special values of the Decimals setting; 0 to 8 are numbers of decimals.
constexpr int kAutomaticDecimals = -1;
constexpr int kGeneralForm = -2;
constexpr int kExponentForm = -3;

/// A float that is not NaN, as scripts see it: exponents have three digits and ties round away from zero.
std::string FormatFloat(double value, int decimals);

}  // namespace zor
