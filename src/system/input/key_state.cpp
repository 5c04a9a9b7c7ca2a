#include "system/input/key_state.h"

#include "base/key_names.h"
#include "engine/builtin.h"
#include "engine/pump.h"
#include "interaction/foreground.h"
#include "library/item_list.h"
#include "system/input/key_text.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

constexpr BYTE kToggled = 1;

using KeyboardState = std::array<BYTE, 256>;

KeyboardState ReadKeyboardState() {
    KeyboardState state{};
    GetKeyState(0);  // brings the state of a thread without the focus up to date
    GetKeyboardState(state.data());
    return state;
}

bool IsToggled(BYTE key) {
    return ReadKeyboardState()[key] & kToggled;
}

/// The right and the middle mouse button stand in for Shift and Ctrl.
bool DoIsKeyDown(int32_t keys) {
    constexpr int32_t kBoth = 0, kEither = kWithCtrl | kWithShift;
    const bool shift = IsKeyPressed(VK_SHIFT) || IsMouseButtonPressed(VK_RBUTTON);
    const bool ctrl = IsKeyPressed(VK_CONTROL) || IsMouseButtonPressed(VK_MBUTTON);
    switch (keys) {
        case kBoth: return ctrl && shift;
        case kWithCtrl: return ctrl;
        case kWithShift: return shift;
        case kEither: return ctrl || shift;
        default: return false;
    }
}

int32_t DoIgnoreInput(InterpreterContext& context, int32_t mode) {
    enum { kAsk = -1, kAllow, kBlock };
    constexpr int32_t kRefused = -1;
    if (mode == kAsk) return context.Settings.InputIgnored;
    if ((mode != kAllow && mode != kBlock) || !AllowUserInput(context, mode == kAllow)) return kRefused;
    return std::exchange(context.Settings.InputIgnored, mode == kBlock);
}

/// Key codes; an entry without one keeps its number but never matches.
using WaitKeys = std::vector<std::optional<uint16_t>>;

bool AddWaitKey(InterpreterContext& context, WaitKeys& keys, std::string_view text) {
    return keys.emplace_back(ParseWaitKeySpec(text)) || text.empty() || context.Fail(Error::BadWaitKey);
}

/// The number of the first key that is down, with exactly its modifiers, and was pressed since the last look.
int32_t PollWaitKeys(const WaitKeys& keys) {
    constexpr WORD kNewlyDown = 0x8001;
    const int modifiers = (IsKeyPressed(VK_SHIFT) ? kKeyCodeShift : 0) | (IsKeyPressed(VK_CONTROL) ? kKeyCodeCtrl : 0) |
                          (IsKeyPressed(VK_MENU) ? kKeyCodeAlt : 0);
    const auto pressed = std::ranges::find_if(keys, [modifiers](std::optional<uint16_t> code) {
        return code && (*code & kKeyCodeModifiers) == modifiers &&
               static_cast<WORD>(GetAsyncKeyState(*code & kKeyCodeKey)) == kNewlyDown;
    });
    return pressed == keys.end() ? 0 : pressed - keys.begin() + 1;
}

int32_t AwaitKey(InterpreterContext& context, const WaitKeys& keys, DWORD milliseconds) {
    constexpr DWORD kPollInterval = 20;
    for (const DWORD start = GetTickCount(); !context.Stop.StopFlag;) {
        if (const int32_t number = PollWaitKeys(keys)) return number;
        if (milliseconds != INFINITE && GetTickCount() - start >= milliseconds) break;
        PumpMessages(context);
        TimedWait(context, kPollInterval);
    }
    return 0;
}

int32_t DoWaitForKey(InterpreterContext& context, Text<char> key1, Text<char> key2, Text<char> key3, Text<char> key4,
                     Text<char> key5) {
    WaitKeys keys;
    for (const Text<char> text : {key1, key2, key3, key4, key5}) {
        if (text.empty()) break;
        if (!AddWaitKey(context, keys, text)) return 0;
    }
    return AwaitKey(context, keys, INFINITE);
}

int32_t DoWaitForKeyEx(InterpreterContext& context, Text<char> list, double seconds) {
    constexpr size_t kMostKeys = 100;
    constexpr double kAsGoodAsZero = 0.0001;
    WaitKeys keys;
    for (const std::string_view text : SplitItems<char>(list, "\t")) {
        if (keys.size() < kMostKeys && !AddWaitKey(context, keys, text)) return 0;
    }
    const double milliseconds = seconds <= -kAsGoodAsZero ? INFINITE : std::clamp<double>(seconds * 1000, 0, INFINITE);
    return AwaitKey(context, keys, static_cast<DWORD>(milliseconds));
}

}  // namespace

void SendKeyboardEvent(BYTE key, DWORD flags) {
    keybd_event(key, MapVirtualKeyA(key, MAPVK_VK_TO_VSC), flags, 0);
}

void HeldKeys::Send(DWORD direction) const {
    if (flags_ & kWithCtrl) SendKeyboardEvent(VK_CONTROL, direction);
    if (flags_ & kWithShift) SendKeyboardEvent(VK_SHIFT, direction);
}

bool SetKeyToggle(BYTE key, bool on) {
    if (IsToggled(key) == on) return on;
    SendKeyboardEvent(key, KEYEVENTF_EXTENDEDKEY);
    SendKeyboardEvent(key, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
    if (Platform.IsWin9x) {
        KeyboardState state = ReadKeyboardState();
        state[key] = (state[key] & ~kToggled) | (on ? kToggled : 0);
        SetKeyboardState(state.data());
    }
    return !on;
}

bool IsMouseButtonPressed(int button) {
    int physical = button;
    if (button != VK_MBUTTON && GetSystemMetrics(SM_SWAPBUTTON))
        physical = button == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    return GetKeyState(button) < 0 || GetAsyncKeyState(physical) < 0;
}

BUILTIN(IgnoreInput, Bind<DoIgnoreInput>);
BUILTIN(IsKeyDown, Quiet(Bind<DoIsKeyDown>));
BUILTIN(KeyToggleGet, Quiet(Bind<IsToggled>));
BUILTIN(KeyToggleSet, Bind<SetKeyToggle>);
BUILTIN(WaitForKey, Bind<DoWaitForKey>);
BUILTIN(WaitForKeyEx, Bind<DoWaitForKeyEx>);

}  // namespace zor
