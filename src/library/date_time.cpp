#include "library/date_time.h"

#include "base/text.h"

namespace zor {
namespace {

constexpr int32_t kSecondsPerMinute = 60, kMinutesPerHour = 60, kHoursPerDay = 24, kMonthsPerYear = 12;
constexpr int32_t kSecondsPerHour = kSecondsPerMinute * kMinutesPerHour;
constexpr int32_t kSecondsPerDay = kSecondsPerHour * kHoursPerDay;
constexpr int32_t kYearsPerCycle = 400, kDaysPerCycle = 146097;
constexpr int32_t kYearLimit = 10000;
constexpr int32_t kFebruary = 2;

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    constexpr std::array kLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kLengths[month - 1] + (month == kFebruary && IsLeapYear(year));
}

int32_t DaysBeforeYear(int32_t year) {
    const int32_t leapYears = (year + 3) / 4 - (year + 99) / 100 + (year + 399) / 400;
    return year * 365 + leapYears;
}

bool ReadFields(std::string_view text, YmdHms& time) {
    const std::array fields{&time.Year, &time.Month, &time.Day, &time.Hour, &time.Minute, &time.Second};
    constexpr size_t kColonsInDate = 2, kColonsInAll = 5;

    time = {};
    size_t colons = 0;
    for (const char c : text) {
        if (c == ':') {
            if (++colons > kColonsInAll) return false;
            continue;
        }
        const int64_t number = int64_t{*fields[colons]} * 10 + (c - '0');
        if (!IsDigit(c) || number > INT32_MAX) return false;
        *fields[colons] = static_cast<int32_t>(number);
    }
    return colons == kColonsInDate || colons == kColonsInAll;
}

bool CheckDate(YmdHms& date, size_t yearDigits, bool expandYear) {
    constexpr size_t kShortYearDigits = 2, kFullYearDigits = 4;
    constexpr int32_t kFirstYearOf1900s = 50;
    if (date.Day == 0 || date.Month == 0 || date.Month > kMonthsPerYear || yearDigits > kFullYearDigits) return false;
    if (expandYear && yearDigits <= kShortYearDigits) date.Year += date.Year < kFirstYearOf1900s ? 2000 : 1900;
    return date.Day <= DaysInMonth(date.Year, date.Month);
}

bool Parse(std::string_view text, YmdHms& time, TimeCheck check, bool expandYear) {
    if (text.find("::") != npos || !ReadFields(text, time)) return false;
    if (check == TimeCheck::Syntax) return true;

    if (check == TimeCheck::Date) {
        if (time.Hour == kHoursPerDay) time.Hour = 0;
    } else if (time.Hour >= kHoursPerDay || time.Minute >= kMinutesPerHour || time.Second >= kSecondsPerMinute) {
        return false;
    }
    return check == TimeCheck::Time || CheckDate(time, text.find(':'), expandYear);
}

int64_t ClockSeconds(const YmdHms& time) {
    return int64_t{time.Hour} * kSecondsPerHour + int64_t{time.Minute} * kSecondsPerMinute + time.Second;
}

void SetSecondOfDay(YmdHms& time, int32_t second) {
    time.Hour = second / kSecondsPerHour;
    time.Minute = second / kSecondsPerMinute % kMinutesPerHour;
    time.Second = second % kSecondsPerMinute;
}

int64_t WholeMonths(const YmdHms& time) {
    return int64_t{time.Year} * kMonthsPerYear + time.Month;
}

std::optional<YmdHms> Move(YmdHms date, const YmdHms& amount, int32_t direction) {
    const int64_t months = WholeMonths(date) - 1 + direction * WholeMonths(amount);
    if (months < 0 || months >= kYearLimit * kMonthsPerYear) return std::nullopt;
    date.Year = static_cast<int32_t>(months / kMonthsPerYear);
    date.Month = static_cast<int32_t>(months % kMonthsPerYear) + 1;
    date.Day = std::min(date.Day, DaysInMonth(date.Year, date.Month));

    const int64_t days = YmdToDayNumber(date) + direction * int64_t{amount.Day};
    const int64_t seconds = days * kSecondsPerDay + ClockSeconds(date) + direction * ClockSeconds(amount);
    const int64_t dayNumber = seconds / kSecondsPerDay;
    if (dayNumber < 1 || dayNumber > DaysBeforeYear(kYearLimit)) return std::nullopt;

    YmdHms moved = DayNumberToYmd(static_cast<int32_t>(dayNumber));
    SetSecondOfDay(moved, static_cast<int32_t>(seconds % kSecondsPerDay));
    return moved;
}

}  // namespace

std::optional<YmdHms> ParseYmdHms(std::string_view text, TimeCheck check) {
    YmdHms time;
    return Parse(text, time, check, true) ? std::optional(time) : std::nullopt;
}

int32_t __cdecl ParseYMDHMS(const char* text, YmdHms* fields, TimeCheck check, int32_t expandYear) {
    static_assert(sizeof(YmdHms) == 6 * sizeof(int32_t));
    return text && fields && Parse(text, *fields, check, expandYear);
}

std::string FormatYmdHms(const YmdHms& time, bool fourDigitYears) {
    return Format("%0*d:%02d:%02d:%02d:%02d:%02d", fourDigitYears ? 4 : 2, fourDigitYears ? time.Year : time.Year % 100,
                  time.Month, time.Day, time.Hour, time.Minute, time.Second);
}

YmdHms FromSystemTime(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

SYSTEMTIME ToSystemTime(const YmdHms& time) {
    SYSTEMTIME converted{};
    converted.wYear = static_cast<WORD>(time.Year);
    converted.wMonth = static_cast<WORD>(time.Month);
    converted.wDay = static_cast<WORD>(time.Day);
    converted.wHour = static_cast<WORD>(time.Hour);
    converted.wMinute = static_cast<WORD>(time.Minute);
    converted.wSecond = static_cast<WORD>(time.Second);
    return converted;
}

int32_t YmdToDayNumber(const YmdHms& date) {
    int32_t number = DaysBeforeYear(date.Year) + date.Day;
    for (int32_t month = 1; month < date.Month; ++month) number += DaysInMonth(date.Year, month);
    return number;
}

YmdHms DayNumberToYmd(int32_t dayNumber) {
    // The year limit is a whole number of leap-year cycles, so the calendar repeats there.
    const int32_t daysBefore = (dayNumber - 1) % DaysBeforeYear(kYearLimit);
    YmdHms date{.Year = daysBefore * kYearsPerCycle / kDaysPerCycle + 1, .Month = 1};
    while (DaysBeforeYear(date.Year) > daysBefore) --date.Year;

    date.Day = daysBefore - DaysBeforeYear(date.Year) + 1;
    while (date.Day > DaysInMonth(date.Year, date.Month)) date.Day -= DaysInMonth(date.Year, date.Month++);
    return date;
}

int32_t SecondOfDay(const YmdHms& time) {
    return static_cast<int32_t>(ClockSeconds(time));
}

std::optional<YmdHms> AddTime(const YmdHms& date, const YmdHms& amount) {
    return Move(date, amount, 1);
}

std::optional<YmdHms> SubtractTime(const YmdHms& date, const YmdHms& amount) {
    return Move(date, amount, -1);
}

std::optional<YmdHms> TimeBetween(const YmdHms& later, const YmdHms& earlier) {
    if (later < earlier) return std::nullopt;
    auto months = static_cast<int32_t>(WholeMonths(later) - WholeMonths(earlier));
    int32_t days = later.Day - earlier.Day;
    int32_t seconds = SecondOfDay(later) - SecondOfDay(earlier);

    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    if (days < 0) {
        // Where the borrowed month lacks the earlier date's day, AddTime goes on from that month's last day.
        const int32_t borrowedMonth = later.Month == 1 ? kMonthsPerYear : later.Month - 1;
        days += std::max(DaysInMonth(later.Year, borrowedMonth), earlier.Day);
        --months;
    }

    YmdHms amount{months / kMonthsPerYear, months % kMonthsPerYear, days};
    SetSecondOfDay(amount, seconds);
    return amount;
}

}  // namespace zor
