#include "system/input/key_text.h"

#include <doctest.h>

#include "base/owners.h"
#include "base/platform.h"

namespace zor {
namespace {

std::optional<Keystroke> First(std::string_view text) {
    return ReadKeystroke(text);
}

TEST_CASE("system/input/key_text: keystrokes") {
    const std::pair<std::string_view, std::optional<Keystroke>> cases[] = {
        {"{ }", Keystroke{VK_SPACE, 0, 1}},
        {"{A 3}", Keystroke{'A', kHoldShift, 3}},
        {"{esc -2}", Keystroke{VK_ESCAPE, 0, -2}},
        {"{*lwin 4}^{Pause}", Keystroke{VK_PAUSE, kHoldLeftWindows | kHoldCtrl, 1}},
        {"{*LSHIFT}a", Keystroke{'A', kHoldLeftShift, 1}},
        {"^+", Keystroke{}},
        {"\x81", Keystroke{}},
        {"{", std::nullopt},
        {"{}", std::nullopt},
        {"{ENTER", std::nullopt},
        {"{xyz}", std::nullopt},
        {"+{*NONE}a", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        INFO(std::string(text));
        CHECK((First(text) == expected));
    }
    CHECK((First(std::string(5'000'000, '+') + "a") == Keystroke{'A', kHoldShift, 1}));

    const Restore windows98(Platform.IsWinNT, false);
    CHECK((First("{*LSHIFT}a") == Keystroke{'A', kHoldShift, 1}));
}

TEST_CASE("system/input/key_text: keys to wait for") {
    const std::pair<std::string_view, int> cases[] = {
        {"!^+a", 0xE041}, {"{enter}", 0x000D}, {"+{F16}", 0x907F},   {"{7}", '7'},
        {"{XQ}", 'X'},    {"{xyz}", 'X'},      {".", VK_OEM_PERIOD}, {"^{", -1},
    };
    for (const auto& [text, expected] : cases) {
        INFO(std::string(text));
        const auto code = ParseWaitKeySpec(text);
        CHECK((code ? *code : -1) == expected);
    }
}

}  // namespace
}  // namespace zor
