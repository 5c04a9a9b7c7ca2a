// The built-ins that calculate with dates and times.
#include "engine/builtin.h"
#include "library/date_time.h"
#include "library/messages.h"

namespace zor {
namespace {

int32_t DoTimeJulianDay(InterpreterContext& context, Text<char> text) {
    const auto date = ParseYmdHms(text, TimeCheck::Date);
    if (!date) return context.Fail(Error::BadDateValue);
    return YmdToDayNumber(*date);
}

std::string DoTimeJulToYmd(InterpreterContext& context, int32_t dayNumber) {
    // Day numbers begin with 1, so 0 and negative numbers are refused before the conversion.
    if (dayNumber < 1) return context.Fail(Error::BadDayNumber);
    return FormatYmdHms(DayNumberToYmd(dayNumber), context.Settings.FourDigitYears);
}

/// Combines a date with an amount or with another date.
template <auto Operation, TimeCheck SecondCheck, MessageId OnFailure>
std::string Calculate(InterpreterContext& context, Text<char> firstText, Text<char> secondText) {
    // TimeDiff has the second text checked as a date and time. For TimeAdd and TimeSubtract it is
    // an amount, and is parsed with TimeCheck::Syntax instead.
    const auto first = ParseYmdHms(firstText), second = ParseYmdHms(secondText, SecondCheck);
    // The operation runs only if both texts could be parsed, and it can itself give no result. All
    // these failures end in the one message that the built-in was bound with.
    const auto result = first && second ? Operation(*first, *second) : std::nullopt;
    if (!result) return context.Fail(OnFailure);
    return FormatYmdHms(*result, context.Settings.FourDigitYears);
}

enum class Unit { Days, Seconds };

// The result is the first time minus the second, so it is negative when the first is the earlier
// one.
template <Unit Wanted>
int32_t DoTimeDiffIn(InterpreterContext& context, Text<char> firstText, Text<char> secondText) {
    constexpr int32_t kSecondsPerDay = 86400, kMostDaysInSeconds = 22000;
    const auto first = ParseYmdHms(firstText), second = ParseYmdHms(secondText);
    if (!first || !second) return context.Fail(Error::BadTimeValue);

    // Only the dates enter here. One minute before midnight and one minute after it are a whole
    // day apart for TimeDiffDays.
    const int32_t days = YmdToDayNumber(*first) - YmdToDayNumber(*second);
    if (Wanted == Unit::Days) return days;
    // Keeps the sum below within 32 bits: 22000 * 86400 is 1,900,800,000, and the times of day add
    // less than 86,400 to that, while the limit is 2,147,483,647.
    if (std::abs(days) > kMostDaysInSeconds) return context.Fail(Error::TimeSpanTooLong);
    // The times of day correct the whole days. From 23:59:00 to 00:01:00 on the next day it is
    // 86400 + 60 - 86340 = 120 seconds.
    return days * kSecondsPerDay + SecondOfDay(*first) - SecondOfDay(*second);
}

}  // namespace

BUILTIN(TimeAdd, Quiet(Bind<Calculate<AddTime, TimeCheck::Syntax, Error::CannotAddTimes>>));
BUILTIN(TimeDiff, Quiet(Bind<Calculate<TimeBetween, TimeCheck::DateAndTime, Error::CannotSubtractTimes>>));
BUILTIN(TimeDiffDays, Quiet(Bind<DoTimeDiffIn<Unit::Days>>));
BUILTIN(TimeDiffSecs, Quiet(Bind<DoTimeDiffIn<Unit::Seconds>>));
BUILTIN(TimeJulianDay, Quiet(Bind<DoTimeJulianDay>));
BUILTIN(TimeJulToYmd, Quiet(Bind<DoTimeJulToYmd>));
BUILTIN(TimeSubtract, Quiet(Bind<Calculate<SubtractTime, TimeCheck::Syntax, Error::CannotSubtractTimes>>));

}  // namespace zor
