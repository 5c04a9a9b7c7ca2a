// Asking whether a window exists, and waiting until it does or no longer does.
#include "engine/builtin.h"
#include "engine/pump.h"
#include "system/windows/lookup.h"

namespace zor {
namespace {

constexpr int32_t kNoLimit = -1;
constexpr int32_t kPollsPerSecond = 4;

/// Counts the polls of a wait and pauses between them.
class Poller {
public:
    Poller(InterpreterContext& context, int32_t seconds, int32_t extraPolls = 0)
        : context_(context),
          unlimited_(seconds == kNoLimit),
          pollsLeft_(std::clamp(seconds, 0, kLongestWait) * kPollsPerSecond + extraPolls) {}

    /// False when the time has run out or the script is to stop.
    bool Pause() {
        PumpMessages(context_);
        TimedWait(context_, 1000 / kPollsPerSecond);
        return !context_.Stop.StopFlag && (unlimited_ || --pollsLeft_ > 0);
    }

private:
    static constexpr int32_t kLongestWait = 24 * 60 * 60;

    InterpreterContext& context_;
    const bool unlimited_;
    int32_t pollsLeft_;
};

/// Gives a window that has just come or gone the time to finish doing so.
void Settle(InterpreterContext& context) {
    TimedWait(context, context.Settings.WinWaitSettleTime);
}

template <typename Look>
bool WaitUntilFound(InterpreterContext& context, int32_t seconds, Look look) {
    for (Poller poller(context, seconds); !look();) {
        if (!poller.Pause()) return false;
    }
    Settle(context);
    return true;
}

template <typename Char>
bool DoWinExist(InterpreterContext& context, Text<Char> name) {
    return LookupWindow<Char>(context, name);
}

template <typename Char>
bool DoWinExistChild(InterpreterContext& context, Text<Char> parent, Text<Char> child) {
    return FindChildWindow<Char>(context, FindWindowDefaultWait(context, parent), child);
}

template <typename Char>
bool DoWinWaitExist(InterpreterContext& context, Text<Char> name, int32_t seconds) {
    return name.empty() || WaitUntilFound(context, seconds, [&] { return FindTopWindow<Char>(context, name); });
}

template <typename Char>
bool DoWinWaitChild(InterpreterContext& context, Text<Char> parent, Text<Char> child, int32_t seconds) {
    return WaitUntilFound(context, seconds,
                          [&] { return FindChildWindow<Char>(context, LookupWindow<Char>(context, parent), child); });
}

/// The result says whether the window was seen, not whether it closed; scripts rely on that.
template <typename Char>
bool DoWinWaitClose(InterpreterContext& context, Text<Char> name, std::optional<int32_t> seconds) {
    constexpr DWORD kTimeToAppear = 1500;
    TimedWait(context, kTimeToAppear);

    Poller poller(context, seconds.value_or(kNoLimit), 1);
    bool seen = false;
    for (bool goOn = !context.Stop.StopFlag; goOn;) {
        const bool present = FindTopWindow<Char>(context, name);
        seen |= present;
        goOn = poller.Pause() && present;
    }
    if (!seen || context.Stop.StopFlag) return false;
    Settle(context);
    return true;
}

}  // namespace

BUILTIN(WinExist, Quiet(ByPlatform<TWINS(DoWinExist)>));
BUILTIN(WinExistChild, ByPlatform<TWINS(DoWinExistChild)>);
BUILTIN(WinWaitChild, ByPlatform<TWINS(DoWinWaitChild)>);
BUILTIN(WinWaitClose, ByPlatform<TWINS(DoWinWaitClose)>);
BUILTIN(WinWaitExist, ByPlatform<TWINS(DoWinWaitExist)>);

}  // namespace zor
