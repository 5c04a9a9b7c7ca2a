// Showing the time the way the user's settings ask, and waiting.
#pragma once

#include "engine/context.h"
#include "library/date_time.h"

namespace zor {

/// The local time as the TimeDate built-in gives it: day name, short date and time.
std::string TimeDateText();

/// The short date, `gap` and the time, in the user's locale; nothing when the system cannot write them.
std::optional<std::string> LocaleDateAndTime(const SYSTEMTIME& time, std::string_view gap);

/// The date and time formats of WIN.INI, which apply when the locale's fail.
struct IntlFormats {
    enum class Order { MonthFirst, DayFirst, YearFirst };
    Order DateOrder = Order::MonthFirst;
    bool FourDigitYear = false;
    bool TwelveHourClock = true;
    char DateSeparator = '/', TimeSeparator = ':';
    std::string Morning = "AM", Afternoon = "PM";

    static IntlFormats Read();

    std::string Date(const YmdHms& time) const;
    std::string HourAndMinute(const YmdHms& time) const;
    /// Morning or Afternoon; empty on the 24-hour clock.
    std::string HalfOfDay(const YmdHms& time) const;
    /// The date and the time with its seconds, as TimeDate shows them.
    std::string DateAndTime(const YmdHms& time) const;
};

/// A script's time limit in milliseconds: -1 is INFINITE, any other negative one 0, and a day the most.
DWORD WaitLimit(double seconds);

/// Waits as the TimeDelay built-in does, pumping messages. False, with the error stored, for an absurd time.
bool DoTimeDelay(InterpreterContext& context, double seconds);

}  // namespace zor
