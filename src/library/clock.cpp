#include "library/clock.h"

#include "engine/builtin.h"
#include "engine/pump.h"
#include "engine/texts.h"
#include "library/messages.h"

namespace zor {
namespace {

constexpr char kIntlSection[] = "INTL";
constexpr int32_t kNoon = 12;
constexpr DWORD kMillisecondsPerSecond = 1000;
constexpr DWORD kClockPollInterval = 100;

using Clock = decltype(GetLocalTime);

SYSTEMTIME Now(Clock* clock = GetLocalTime) {
    SYSTEMTIME time;
    clock(&time);
    return time;
}

template <size_t Longest>
std::string IntlText(const char* key, const char* fallback) {
    char text[Longest + 1]{};
    GetProfileStringA(kIntlSection, key, fallback, text, sizeof text);
    return text;
}

char IntlSeparator(const char* key, char fallback) {
    const std::string text = IntlText<1>(key, "");
    return text.empty() ? fallback : text[0];
}

char IntlTimeSeparator() {
    return IntlSeparator("STIME", IntlFormats().TimeSeparator);
}

std::string DayName(size_t dayOfWeek) {
    constexpr size_t kNameLength = 3;
    const std::string names = LoadText(Label::DayNames);
    return names.substr(std::min(dayOfWeek * kNameLength, names.size()), kNameLength);
}

std::string DoTimeYmdHms(InterpreterContext& context) {
    return FormatYmdHms(FromSystemTime(Now()), context.Settings.FourDigitYears);
}

std::string DoGetExactTime() {
    const char separator = IntlTimeSeparator();
    const SYSTEMTIME now = Now();
    return Format("%02d%c%02d%c%02d%c%02d", now.wHour, separator, now.wMinute, separator, now.wSecond, separator,
                  now.wMilliseconds / 10);
}

/// Follows the clock, so a change of the time or a sleeping machine is taken into account.
void WaitUntil(InterpreterContext& context, Clock* clock, const YmdHms& target) {
    do {
        PumpMessages(context);
        if (context.Stop.StopFlag) return;
        TimedWait(context, kClockPollInterval);
    } while (FromSystemTime(Now(clock)) < target);
}

std::optional<YmdHms> NextTimeOfDay(const YmdHms& time) {
    const YmdHms now = FromSystemTime(Now());
    const YmdHms today{now.Year, now.Month, now.Day, time.Hour, time.Minute, time.Second};
    return today < now ? AddTime(today, {.Day = 1}) : today;
}

/// All six fields are needed. A date of zeros means the next time that the clock shows the rest.
std::optional<YmdHms> WaitTarget(std::string_view text) {
    constexpr int kColons = 5;
    const auto time = ParseYmdHms(text, TimeCheck::Time);
    if (!time || std::ranges::count(text, ':') != kColons) return std::nullopt;
    return time->Year == 0 && time->Month == 0 && time->Day == 0 ? NextTimeOfDay(*time) : ParseYmdHms(text);
}

bool DoTimeWait(InterpreterContext& context, Text<char> text) {
    const auto target = WaitTarget(text);
    if (!target) return context.Fail(Error::BadWaitTime);
    WaitUntil(context, GetLocalTime, *target);
    return true;
}

}  // namespace

std::optional<std::string> LocaleDateAndTime(const SYSTEMTIME& time, std::string_view gap) {
    constexpr int kRoom = 40;
    char date[kRoom], timeOfDay[kRoom];
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, kRoom) ||
        !GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, timeOfDay, kRoom)) {
        return std::nullopt;
    }
    return std::string(date).append(gap).append(timeOfDay);
}

IntlFormats IntlFormats::Read() {
    constexpr size_t kLongestDesignator = 4, kLongestPattern = 80;
    IntlFormats formats;
    const UINT order = GetProfileIntA(kIntlSection, "IDATE", 0);
    formats.DateOrder = order == 0 ? Order::MonthFirst : order == 1 ? Order::DayFirst : Order::YearFirst;
    formats.FourDigitYear = IntlText<kLongestPattern>("sShortDate", "M/d/yy").find("yyy") != npos;
    formats.TwelveHourClock = GetProfileIntA(kIntlSection, "ITIME", 0) == 0;
    formats.DateSeparator = IntlSeparator("SDATE", formats.DateSeparator);
    formats.TimeSeparator = IntlTimeSeparator();
    formats.Morning = IntlText<kLongestDesignator>("S1159", formats.Morning.c_str());
    formats.Afternoon = IntlText<kLongestDesignator>("S2359", formats.Afternoon.c_str());
    return formats;
}

std::string IntlFormats::Date(const YmdHms& time) const {
    const std::string year = FourDigitYear ? Format("%04d", time.Year) : Format("%02d", time.Year % 100);
    if (DateOrder == Order::YearFirst)
        return Format("%s%c%02d%c%02d", year.c_str(), DateSeparator, time.Month, DateSeparator, time.Day);
    const bool dayFirst = DateOrder == Order::DayFirst;
    return Format("%2d%c%02d%c%s", dayFirst ? time.Day : time.Month, DateSeparator, dayFirst ? time.Month : time.Day,
                  DateSeparator, year.c_str());
}

std::string IntlFormats::HourAndMinute(const YmdHms& time) const {
    const int32_t hour = TwelveHourClock ? (time.Hour + kNoon - 1) % kNoon + 1 : time.Hour;
    return Format("%2d%c%02d", hour, TimeSeparator, time.Minute);
}

std::string IntlFormats::HalfOfDay(const YmdHms& time) const {
    if (!TwelveHourClock) return {};
    return time.Hour < kNoon ? Morning : Afternoon;
}

std::string IntlFormats::DateAndTime(const YmdHms& time) const {
    const std::string text = Date(time) + ' ' + HourAndMinute(time) + Format("%c%02d", TimeSeparator, time.Second);
    return TwelveHourClock ? text + ' ' + HalfOfDay(time) : text;
}

std::string TimeDateText() {
    const SYSTEMTIME now = Now();
    const auto local = LocaleDateAndTime(now, " ");
    return DayName(now.wDayOfWeek) + ' ' + (local ? *local : IntlFormats::Read().DateAndTime(FromSystemTime(now)));
}

DWORD WaitLimit(double seconds) {
    constexpr double kNoLimit = -1, kLongest = 86400;
    if (seconds == kNoLimit) return INFINITE;
    return seconds > 0 ? static_cast<DWORD>(std::min(seconds, kLongest) * kMillisecondsPerSecond) : 0;
}

bool DoTimeDelay(InterpreterContext& context, double seconds) {
    if (seconds < 0) {
        TimedWait(context, static_cast<DWORD>(std::min<double>(-seconds * kMillisecondsPerSecond, INFINITE - 1)));
        return true;
    }
    if (!(seconds <= INT32_MAX)) return context.Fail(Error::BadDelay);

    const DWORD startTick = GetTickCount();
    const auto whole = static_cast<int32_t>(seconds);
    const auto fraction = static_cast<DWORD>((seconds - whole) * kMillisecondsPerSecond);
    const auto target = AddTime(FromSystemTime(Now(GetSystemTime)), {.Second = whole});
    if (!target) return context.Fail(Error::BadDelay);
    WaitUntil(context, GetSystemTime, *target);
    if (fraction >= kClockPollInterval) TimedWait(context, fraction);

    // The clock is read in whole seconds, so up to one may still be missing.
    const int64_t missing = int64_t{whole} * kMillisecondsPerSecond + fraction - (GetTickCount() - startTick);
    if (missing > 0) TimedWait(context, static_cast<DWORD>(std::min<int64_t>(missing, kMillisecondsPerSecond)));
    return true;
}

BUILTIN(DateTime, Quiet(Bind<TimeDateText>));
BUILTIN(Delay, Bind<DoTimeDelay>);
BUILTIN(GetExactTime, Quiet(Bind<DoGetExactTime>));
BUILTIN(TimeDate, Quiet(Bind<TimeDateText>));
BUILTIN(TimeDelay, Bind<DoTimeDelay>);
BUILTIN(TimeWait, Bind<DoTimeWait>);
BUILTIN(TimeYmdHms, Quiet(Bind<DoTimeYmdHms>));

}  // namespace zor
