#include "base/number_text.h"

#include <charconv>
#include <cmath>

namespace zor {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// A magnitude as decimal digits d.ddd... times ten to the exponent.
class Decimal {
public:
    explicit Decimal(double magnitude) {
        constexpr int kFractionDigits = 16;  // with the first digit, all that a double can tell apart
        char text[32];
        const char* end =
            std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific, kFractionDigits).ptr;
        digits_.assign(1, text[0]).append(text + 2, kFractionDigits);
        exponent_ = TextToInt(std::string_view(text + kFractionDigits + 3, end));
    }

    int Exponent() const { return exponent_; }

    /// Keeps `count` significant digits.
    void Round(int count) {
        if (count >= std::ssize(digits_)) return;
        const bool up = count >= 0 && digits_[count] >= '5';
        digits_.resize(std::max(count, 0));
        if (!up) return;
        while (digits_.ends_with('9')) digits_.pop_back();
        if (digits_.empty()) {
            digits_.push_back('1');
            ++exponent_;
        } else {
            ++digits_.back();
        }
    }

    std::string Fixed(int decimals) {
        Round(exponent_ + 1 + decimals);
        std::string text;
        for (int power = std::max(exponent_, 0); power >= -decimals; --power) {
            text += Digit(exponent_ - power);
            if (power == 0) text += '.';
        }
        return text;
    }

    std::string Mantissa(int decimals) {
        Round(decimals + 1);
        std::string text{Digit(0), '.'};
        for (int index = 1; index <= decimals; ++index) text += Digit(index);
        return text;
    }

    std::string ExponentText() const { return Format("e%+04d", exponent_); }

    std::string Scientific(int decimals) {
        const std::string mantissa = Mantissa(decimals);
        return mantissa + ExponentText();
    }

private:
    char Digit(int index) const { return index >= 0 && index < std::ssize(digits_) ? digits_[index] : '0'; }

    std::string digits_;
    int exponent_;
};

std::string WithoutTrailingZeros(std::string text) {
    while (text.ends_with('0')) text.pop_back();
    return text;
}

std::string WithoutEmptyFraction(std::string text) {
    text = WithoutTrailingZeros(std::move(text));
    if (text.ends_with('.')) text.pop_back();
    return text;
}

/// Like printf's %g.
std::string GeneralForm(Decimal number) {
    constexpr int kSignificant = 6;
    number.Round(kSignificant);
    if (number.Exponent() >= -4 && number.Exponent() < kSignificant) {
        return WithoutEmptyFraction(number.Fixed(kSignificant - 1 - number.Exponent()));
    }
    return WithoutEmptyFraction(number.Mantissa(kSignificant - 1)) + number.ExponentText();
}

std::string FormatMagnitude(double magnitude, int decimals) {
    constexpr double kLargestFixed = 999999999.0;
    constexpr double kSmallestAutomaticFixed = 0.0001;
    constexpr int kAutomaticPrecision = 8;
    constexpr int kExponentFormPrecision = 6;

    if (std::isinf(magnitude)) return "1.#INF";
    Decimal number(magnitude);
    if (decimals == kGeneralForm) return GeneralForm(number);
    if (decimals == kExponentForm) return number.Scientific(kExponentFormPrecision);
    if (decimals >= 0) return magnitude > kLargestFixed ? number.Scientific(decimals) : number.Fixed(decimals);

    if (magnitude > kLargestFixed || magnitude < kSmallestAutomaticFixed) return number.Scientific(kAutomaticPrecision);
    const std::string text = WithoutTrailingZeros(number.Fixed(kAutomaticPrecision));
    return text.ends_with('.') ? text + '0' : text;
}

/// Tells a number that is too large for a double from one that is too small.
bool IsHuge(std::string_view number) {
    const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
    const auto point = static_cast<double>(std::min(mantissa.find('.'), mantissa.size()));
    const double leadingPower = point - static_cast<double>(mantissa.find_first_of("123456789"));

    const std::string_view exponentText = number.substr(mantissa.size());
    double exponent = 0;
    for (const char c : exponentText) {
        if (IsDigit(c)) exponent = exponent * 10 + (c - '0');
    }
    return leadingPower + (exponentText.find('-') == npos ? exponent : -exponent) > 0;
}

}  // namespace

std::string IntToText(int64_t value, int radix) {
    char text[66];
    char* end = std::to_chars(text, std::end(text), value, radix).ptr;
    if (radix > 10) std::transform(text, end, text, [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    return {text, end};
}

std::optional<uint32_t> TextToIntRadix(std::string_view text, int radix) {
    if (radix < 2 || radix > std::ssize(kDigits)) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        const size_t digit = kDigits.substr(0, radix).find(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (digit == npos) return std::nullopt;
        value = value * radix + static_cast<uint32_t>(digit);
    }
    return value;
}

uint64_t DecimalToInt64(std::string_view digits) {
    uint64_t value = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsHexText(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
    return TextToIntRadix(text, 16).has_value();
}

std::optional<double> ParseFloat(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !(IsDigit(text[0]) || text[0] == '.')) return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        if (!IsHuge(text)) return 0.0;
        value = HUGE_VAL;
    }
    return negative ? -value : value;
}

std::string FormatFloat(double value, int decimals) {
    if (decimals == kAutomaticDecimals && value == 0) return "0.0";
    if (decimals == 0 && std::fabs(value) <= INT32_MAX) {
        return IntToText(static_cast<int64_t>(value < 0 ? value - 0.5 : value + 0.5));
    }
    return (std::signbit(value) ? "-" : "") + FormatMagnitude(std::fabs(value), decimals);
}

}  // namespace zor
