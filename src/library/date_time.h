// Dates and times as scripts write them, "YYYY:MM:DD:HH:MM:SS", in the Gregorian calendar from the year 0
// on. Reading the clock and waiting for it are in library/clock.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zor {

/// A date and time, or an amount of time. Hosts see it as six integers.
struct YmdHms {
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;

    auto operator<=>(const YmdHms&) const = default;
};

/// What a text must be beyond three or six numbers with colons between them.
enum class TimeCheck : int32_t {
    Syntax,       // nothing: it is an amount
    DateAndTime,  // a real date and a real time of day
    Date,         // a real date; the hour 24 becomes 0
    Time,         // a real time of day
};

/// Nothing when the text fails the check. Where the date is checked, a year of one or two digits lies
/// between 1950 and 2049.
std::optional<YmdHms> ParseYmdHms(std::string_view text, TimeCheck check = TimeCheck::DateAndTime);

/// The same for hosts and extenders. `fields` receives what was read even when the answer is 0.
extern "C" int32_t __cdecl ParseYMDHMS(const char* text, YmdHms* fields, TimeCheck check, int32_t expandYear);

/// Scripts choose the width of the year: pass `context.Settings.FourDigitYears`.
std::string FormatYmdHms(const YmdHms& time, bool fourDigitYears);

YmdHms FromSystemTime(const SYSTEMTIME& time);
SYSTEMTIME ToSystemTime(const YmdHms& time);

/// 0000-01-01 is day 1.
int32_t YmdToDayNumber(const YmdHms& date);

/// Midnight of a day from 1 on. The year wraps around at 10000.
YmdHms DayNumberToYmd(int32_t dayNumber);

int32_t SecondOfDay(const YmdHms& time);

/// Years and months move first, keeping the day within the month that is reached; the rest follows.
/// Nothing when the result lies outside the years 0 to 9999.
std::optional<YmdHms> AddTime(const YmdHms& date, const YmdHms& amount);
std::optional<YmdHms> SubtractTime(const YmdHms& date, const YmdHms& amount);

/// The amount that AddTime needs to get from `earlier` to `later`; nothing when they are the wrong way round.
std::optional<YmdHms> TimeBetween(const YmdHms& later, const YmdHms& earlier);

}  // namespace zor
