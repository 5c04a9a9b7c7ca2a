// WinParmGet and WinParmSet: twenty system settings by number. SysParamInfo reaches many more.
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/settings_store.h"
#include "system/machine/messages.h"

namespace zor {
namespace {

using MouseSettings = std::array<int32_t, 3>;

bool SysParamInfoCall(InterpreterContext& context, UINT action, UINT number, const void* data, UINT iniFlags = 0) {
    if (SystemParametersInfoA(action, number, const_cast<void*>(data), iniFlags)) return true;
    return context.Fail(Error::NotInThisWindowsVersion);
}

// Reading.

template <UINT Action>
std::string ReadNumber(InterpreterContext& context) {
    int32_t number = 0;
    SysParamInfoCall(context, Action, 0, &number);
    return IntToText(number);
}

template <UINT Action>
std::string ReadSwitch(InterpreterContext& context) {
    return ReadNumber<Action>(context) == "0" ? "0" : "1";
}

std::string ReadMouse(InterpreterContext& context) {
    MouseSettings mouse{};
    SysParamInfoCall(context, SPI_GETMOUSE, 0, mouse.data());
    return Format("%d %d %d", mouse[0], mouse[1], mouse[2]);
}

std::string ReadLanguageDriver(InterpreterContext&) {
    return ReadRegSetting("boot", "language.dll", "system.ini").value_or("");
}

std::string ReadButtonSwap(InterpreterContext&) {
    return GetSystemMetrics(SM_SWAPBUTTON) ? "1" : "0";
}

struct ProfileEntry {
    const char *Section, *Key, *Fallback;
};
constexpr ProfileEntry kWallpaper{"DESKTOP", "WALLPAPER", "(NONE)"}, kPattern{"DESKTOP", "Pattern", ""},
    kClickWidth{"WINDOWS", "DoubleClickWidth", "4"}, kClickHeight{"WINDOWS", "DoubleClickHeight", "4"},
    kClickSpeed{"WINDOWS", "DoubleClickSpeed", "452"};

template <const ProfileEntry& Entry>
std::string ReadProfile(InterpreterContext&) {
    char text[kMaxTextLength + 1] = "";
    GetProfileStringA(Entry.Section, Entry.Key, Entry.Fallback, text, sizeof text);
    return text;
}

enum class Form { Number, Switch, Mouse, Text, TextOrOld };

struct Setting {
    std::string (*Read)(InterpreterContext&);
    UINT WriteAction;
    Form WriteForm;
};

/// In the order of their numbers, from 1.
constexpr Setting kSettings[] = {
    {ReadSwitch<SPI_GETBEEP>, SPI_SETBEEP, Form::Switch},
    {ReadMouse, SPI_SETMOUSE, Form::Mouse},
    {ReadNumber<SPI_GETBORDER>, SPI_SETBORDER, Form::Number},
    {ReadNumber<SPI_GETKEYBOARDSPEED>, SPI_SETKEYBOARDSPEED, Form::Number},
    {ReadLanguageDriver, SPI_LANGDRIVER, Form::Text},
    {ReadNumber<SPI_ICONHORIZONTALSPACING>, SPI_ICONHORIZONTALSPACING, Form::Number},
    {ReadNumber<SPI_GETSCREENSAVETIMEOUT>, SPI_SETSCREENSAVETIMEOUT, Form::Number},
    {ReadSwitch<SPI_GETSCREENSAVEACTIVE>, SPI_SETSCREENSAVEACTIVE, Form::Switch},
    {ReadNumber<SPI_GETGRIDGRANULARITY>, SPI_SETGRIDGRANULARITY, Form::Number},
    {ReadProfile<kWallpaper>, SPI_SETDESKWALLPAPER, Form::Text},
    {ReadProfile<kPattern>, SPI_SETDESKPATTERN, Form::TextOrOld},
    {ReadNumber<SPI_GETKEYBOARDDELAY>, SPI_SETKEYBOARDDELAY, Form::Number},
    {ReadNumber<SPI_ICONVERTICALSPACING>, SPI_ICONVERTICALSPACING, Form::Number},
    {ReadSwitch<SPI_GETICONTITLEWRAP>, SPI_SETICONTITLEWRAP, Form::Switch},
    {ReadSwitch<SPI_GETMENUDROPALIGNMENT>, SPI_SETMENUDROPALIGNMENT, Form::Switch},
    {ReadProfile<kClickWidth>, SPI_SETDOUBLECLKWIDTH, Form::Number},
    {ReadProfile<kClickHeight>, SPI_SETDOUBLECLKHEIGHT, Form::Number},
    {ReadProfile<kClickSpeed>, SPI_SETDOUBLECLICKTIME, Form::Number},
    {ReadButtonSwap, SPI_SETMOUSEBUTTONSWAP, Form::Number},
    {ReadSwitch<SPI_GETFASTTASKSWITCH>, SPI_SETFASTTASKSWITCH, Form::Switch},
};

// Writing.

int32_t NumberOf(std::string_view text) {
    constexpr size_t kLongestNumber = 18;
    return TextToInt(text.substr(0, kLongestNumber));
}

/// Words such as "yes", "False" and "@TRUE" go by their first letter.
bool SwitchOf(std::string_view text) {
    const std::string_view word = text.substr(text.starts_with('@'));
    if (word.empty() || word.find_first_of("fFnN") == 0) return false;
    return word.find_first_of("tTyY1") == 0 || NumberOf(text) >= 1;
}

MouseSettings MouseSettingsOf(std::string_view text) {
    MouseSettings mouse{};
    for (int32_t& number : mouse) {
        text = TrimLeft(text);
        number = NumberOf(text);
        text.remove_prefix(std::min(text.find(' '), text.size()));
    }
    return mouse;
}

bool Write(InterpreterContext& context, const Setting& setting, Text<char> text, Text<char> old, UINT iniFlags) {
    const auto call = [&](UINT number, const void* data) {
        return SysParamInfoCall(context, setting.WriteAction, number, data, iniFlags);
    };
    switch (setting.WriteForm) {
        case Form::Number: return call(NumberOf(text), nullptr);
        case Form::Switch: return call(SwitchOf(text), nullptr);
        case Form::Mouse: return call(0, MouseSettingsOf(text).data());
        default: break;
    }
    const Text<char> name = setting.WriteForm == Form::TextOrOld && text.empty() ? old : text;
    // A file's name, or a pattern's eight numbers. The system is not handed more than a path.
    if (!FitsLimit(name, kMaxPath)) return context.Fail(Error::NotInThisWindowsVersion);
    return call(0, name.c_str());
}

std::string DoWinParmGet(InterpreterContext& context, uint32_t number) {
    if (number < 1 || number > std::size(kSettings)) return context.Fail(Error::BadWinParmRequest);
    return kSettings[number - 1].Read(context);
}

/// The old setting is the result even when the new one is refused.
void DoWinParmSet(Call& call) {
    const uint32_t number = call.Arguments[0].Integer;
    const std::string old = DoWinParmGet(call.Context, number);
    if (!call.Context.Failed() && call.Result.SetText(old))
        Write(call.Context, kSettings[number - 1], call.Arguments[1].AsText<char>(), old, call.Arguments[2].Integer);
}

}  // namespace

BUILTIN(WinParmGet, Quiet(Bind<DoWinParmGet>));
BUILTIN(WinParmSet, Raw(DoWinParmSet));

}  // namespace zor
