#include "system/input/keystrokes.h"

#include <ranges>

#include "engine/builtin.h"
#include "engine/pump.h"
#include "interaction/foreground.h"
#include "system/input/key_state.h"
#include "system/input/key_text.h"
#include "system/windows/activation.h"
#include "system/windows/applications.h"
#include "system/windows/commands.h"
#include "system/windows/lookup.h"
#include "system/windows/process_list.h"

namespace zor {
namespace {

/// The window that got input last. Finding its program is slow, so that is done once for each title.
struct SendKeyTarget : SubsystemState {
    HWND Window = nullptr;
    std::string Title;
    bool IsDosBox = false;
    std::optional<bool> CanBeWaitedFor;
};

/// The results of the SendKey family, which fails without an error.
enum class Typed : int32_t { NotAll = -1, All };

struct ModifierKey {
    KeyModifier Flag;
    BYTE Key;
};

/// In the order in which they are pressed.
constexpr ModifierKey kModifierKeys[] = {
    {kHoldShift, VK_SHIFT},      {kHoldLeftShift, VK_LSHIFT},  {kHoldRightShift, VK_RSHIFT},
    {kHoldCtrl, VK_CONTROL},     {kHoldLeftCtrl, VK_LCONTROL}, {kHoldRightCtrl, VK_RCONTROL},
    {kHoldLeftWindows, VK_LWIN}, {kHoldRightWindows, VK_RWIN}, {kHoldApplications, VK_APPS},
    {kHoldAlt, VK_MENU},         {kHoldLeftAlt, VK_LMENU},     {kHoldRightAlt, VK_RMENU},
};

/// All but the keys of the main block and the function keys; programs have always been sent them so.
bool IsSentAsExtended(BYTE key) {
    constexpr std::pair<BYTE, BYTE> kPlainKeys[] = {
        {VK_BACK, VK_SPACE}, {'0', 'Z'}, {VK_F1, VK_F24}, {VK_OEM_1, VK_OEM_3}, {VK_OEM_4, VK_OEM_7},
    };
    return std::ranges::none_of(kPlainKeys, [key](auto range) { return key >= range.first && key <= range.second; });
}

/// Types into whatever window is in front, pumping all the while so that a window of our own keeps up.
class Typist {
public:
    explicit Typist(InterpreterContext& context) : context_(context) {}

    Typed Type(std::string_view text) {
        const ScopeExit finish([this] { PumpTwice(); });
        while (!text.empty() && !context_.Stop.StopFlag) {
            const auto stroke = ReadKeystroke(text);
            if (!stroke) return Typed::NotAll;
            FollowForeground();
            LetOthersRun();
            Repeat(*stroke);
            LetOthersRun();
            if (!dosMode_) TimedWait(context_, context_.Settings.SendKeyDelay);
        }
        return Typed::All;
    }

private:
    void FollowForeground() {
        const InterpreterSettings& settings = context_.Settings;
        if (settings.SendKeyWaitIdle || settings.SendKeyConsoleFast)
            PrepareInputTarget(context_, GetForegroundWindow());
        dosMode_ = settings.SendKeyConsoleFast && context_.State<SendKeyTarget>().IsDosBox;
    }

    void Repeat(const Keystroke& stroke) {
        // Alt does not get through while input is blocked.
        std::optional<InputAllowed> allowed;
        if (Platform.IsWin2000OrLater && (stroke.Modifiers & kHoldAnyAlt)) allowed.emplace(context_);

        for (int32_t count = 0; count < stroke.Count && !context_.Stop.StopFlag; ++count) {
            Strike(stroke);
            if (dosMode_ && stroke.Count > 1) CheckUserBreak(context_);
        }
    }

    void Strike(const Keystroke& stroke) {
        for (const auto [flag, key] : kModifierKeys) {
            if (stroke.Modifiers & flag) SendKeyEvent(key, 0);
        }
        SendKeyEvent(stroke.Key, 0);
        Release(stroke.Modifiers & kHoldAnyAlt);  // before the key, on purpose
        SendKeyEvent(stroke.Key, KEYEVENTF_KEYUP);
        Release(stroke.Modifiers & ~kHoldAnyAlt);
    }

    void Release(uint16_t modifiers) {
        for (const auto [flag, key] : std::views::reverse(kModifierKeys)) {
            if (modifiers & flag) SendKeyEvent(key, KEYEVENTF_KEYUP);
        }
    }

    void SendKeyEvent(BYTE key, DWORD flags) {
        if (IsSentAsExtended(key)) flags |= KEYEVENTF_EXTENDEDKEY;
        if (key == kKeypadEnter) key = VK_RETURN;

        if (const auto sendInput = context_.Settings.SendInputEntry) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            input.ki.wScan = LOBYTE(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = flags;
            sendInput(1, &input, sizeof input);
        } else {
            SendKeyboardEvent(key, flags);
        }
        LetOthersRun();
    }

    void LetOthersRun() {
        if (!dosMode_) PumpTwice();
    }

    void PumpTwice() {
        PumpMessages(context_);
        PumpMessages(context_);
    }

    InterpreterContext& context_;
    bool dosMode_ = false;  // a DOS box takes keys as fast as they come
};

/// Switches a lock key off for as long as it lives.
class [[nodiscard]] LockKeyOff {
public:
    explicit LockKeyOff(BYTE key) : key_(key), wasOn_(SetKeyToggle(key, false)) {}
    LockKeyOff(const LockKeyOff&) = delete;
    ~LockKeyOff() {
        if (wasOn_) SetKeyToggle(key_, true);
    }

private:
    const BYTE key_;
    const bool wasOn_;
};

Typed DoSendKey(InterpreterContext& context, Text<char> keys) {
    // Windows 98 and Me block the script's keys along with the user's.
    std::optional<InputAllowed> allowed;
    if (Platform.IsWin98OrMe) allowed.emplace(context);

    std::optional<LockKeyOff> numLock;
    if (IsDosWindow(GetForegroundWindow())) numLock.emplace(VK_NUMLOCK);
    const LockKeyOff capsLock(VK_CAPITAL);
    return Typist(context).Type(keys);
}

/// Keys that were meant for one window must not go to another.
Typed SendKeyAfter(Activation activation, InterpreterContext& context, Text<char> keys) {
    return activation == Activation::Done ? DoSendKey(context, keys) : Typed::NotAll;
}

Typed DoSendKeysTo(InterpreterContext& context, Text<char> window, Text<char> keys) {
    return SendKeyAfter(window.empty() ? Activation::Done : ActivateNamedWindow(context, window), context, keys);
}

Typed DoSendKeysChild(InterpreterContext& context, Text<char> parent, Text<char> child, Text<char> keys) {
    return SendKeyAfter(ActivateNamedChild(context, parent, child), context, keys);
}

}  // namespace

void PrepareInputTarget(InterpreterContext& context, HWND window) {
    auto& target = context.State<SendKeyTarget>();
    std::string title = WindowTitle<char>(window);
    if (window != target.Window || title != target.Title) {
        target.Window = window;
        target.Title = std::move(title);
        target.IsDosBox = IsDosWindow(window);
        target.CanBeWaitedFor.reset();
    }
    if (!window || target.IsDosBox || !context.Settings.SendKeyWaitIdle) return;

    if (!target.CanBeWaitedFor.has_value()) {
        const std::string program = GetWindowExeName<char>(context, window);
        target.CanBeWaitedFor = !program.empty() && program != k16BitProgram;
    }
    if (*target.CanBeWaitedFor) WaitWindowInputIdle(context, window);
}

BUILTIN(SendKey, Bind<DoSendKey>);
BUILTIN(SendKeysChild, Bind<DoSendKeysChild>);
BUILTIN(SendKeysTo, Bind<DoSendKeysTo>);

}  // namespace zor
