// SysParamInfo: SystemParametersInfo for scripts. A request's number is its SPI_ code.
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "system/machine/parameter_records.h"

namespace zor {
namespace {

using namespace parameters;

constexpr char kUnsupported[] = "*UNSUPPORTED*";

struct Request {
    InterpreterContext& Context;
    UINT Action;
    std::optional<Text<char>> Value;
    UINT IniFlags;

    /// A refusal is recorded, but is no error.
    bool Send(UINT number, const void* data, UINT iniFlags = 0) const {
        if (SystemParametersInfoA(Action, number, const_cast<void*>(data), iniFlags)) return true;
        RecordApiError(Context, GetLastError(), "SystemParametersInfo", false);
        return false;
    }

    std::string Set(UINT number, const void* data) const { return Send(number, data, IniFlags) ? "" : kUnsupported; }

    bool RequireValue() const {
        if (!Value) return Context.Fail(Error::SysParamValueMissing);
        return true;
    }

    bool RequireNumber() const {
        if (Value && !IsIntegerText(*Value)) return Context.Fail(Error::SysParamNotANumber);
        return RequireValue();
    }

    int32_t Number() const { return TextToInt(Trim(*Value)); }
};

// One function for each form of the call.

std::string GetNumber(const Request& request) {
    intptr_t word = 0;  // one request answers with a handle
    return request.Send(0, &word) ? IntToText(static_cast<int32_t>(word)) : kUnsupported;
}

std::string SetNumber(const Request& request) {
    return request.RequireNumber() ? request.Set(request.Number(), nullptr) : "";
}

std::string GetOrSetNumber(const Request& request) {
    return request.Value ? SetNumber(request) : GetNumber(request);
}

std::string SetNumberAsPointer(const Request& request) {
    return request.RequireNumber() ? request.Set(0, IntToHandle<void*>(request.Number())) : "";
}

std::string SetNumberByAddress(const Request& request) {
    if (!request.RequireNumber()) return {};
    intptr_t word = request.Number();
    return request.Set(0, &word);
}

std::string SetWithoutValue(const Request& request) {
    return request.Set(0, nullptr);
}

std::string SetWallpaper(const Request& request) {
    if (!request.RequireValue()) return {};
    if (!FitsLimit(*request.Value, kMaxPath)) return kUnsupported;
    return request.Set(0, EqualNoCase(*request.Value, "*DEFAULT*") ? nullptr : request.Value->c_str());
}

std::string GetWallpaper(const Request& request) {
    constexpr UINT kRoom = 500;
    char path[kRoom + 1] = "";
    return request.Send(kRoom, path) ? path : kUnsupported;
}

/// Here the call's own result is the answer.
std::string GetExtension(const Request& request) {
    return IntToText(SystemParametersInfoA(request.Action, 1, nullptr, 0));
}

template <typename Record>
std::string GetRecord(const Request& request) {
    Record record{};
    SetSizeField(record);
    return request.Send(kSize<Record>, &record) ? ToText(record) : kUnsupported;
}

template <typename Record>
std::string SetRecord(const Request& request) {
    Record record{};
    SetSizeField(record);
    RecordParser parser(request.Context);
    if (!request.RequireValue() || !parser.Parse(*request.Value, record)) return "";
    return parser.HasLongText() ? kUnsupported : request.Set(kSize<Record>, &record);
}

std::string SetWorkArea(const Request& request) {
    return request.Value && request.Value->empty() ? SetWithoutValue(request) : SetRecord<RECT>(request);
}

using Form = std::string (*)(const Request&);

Form FormOfSingleRequest(UINT action) {
    // clang-format off
    switch (action) {
        case SPI_GETBEEP: case SPI_GETBORDER: case SPI_GETKEYBOARDSPEED: case SPI_GETSCREENSAVETIMEOUT:
        case SPI_GETSCREENSAVEACTIVE: case SPI_GETKEYBOARDDELAY: case SPI_GETICONTITLEWRAP:
        case SPI_GETMENUDROPALIGNMENT: case SPI_GETDRAGFULLWINDOWS: case SPI_GETSHOWSOUNDS: case SPI_GETKEYBOARDPREF:
        case SPI_GETSCREENREADER: case SPI_GETFONTSMOOTHING: case SPI_GETLOWPOWERTIMEOUT: case SPI_GETPOWEROFFTIMEOUT:
        case SPI_GETLOWPOWERACTIVE: case SPI_GETPOWEROFFACTIVE: case SPI_GETDEFAULTINPUTLANG: case SPI_GETMOUSETRAILS:
        case SPI_GETSNAPTODEFBUTTON: case SPI_GETMOUSEHOVERWIDTH: case SPI_GETMOUSEHOVERHEIGHT:
        case SPI_GETMOUSEHOVERTIME: case SPI_GETWHEELSCROLLLINES: case SPI_GETMENUSHOWDELAY: case SPI_GETSHOWIMEUI:
        case SPI_GETMOUSESPEED: case SPI_GETSCREENSAVERRUNNING:
            return GetNumber;

        case SPI_SETBEEP: case SPI_SETBORDER: case SPI_SETKEYBOARDSPEED: case SPI_SETSCREENSAVETIMEOUT:
        case SPI_SETSCREENSAVEACTIVE: case SPI_SETKEYBOARDDELAY: case SPI_SETICONTITLEWRAP:
        case SPI_SETMENUDROPALIGNMENT: case SPI_SETDOUBLECLKWIDTH: case SPI_SETDOUBLECLKHEIGHT:
        case SPI_SETDOUBLECLICKTIME: case SPI_SETMOUSEBUTTONSWAP: case SPI_SETDRAGFULLWINDOWS: case SPI_SETPENWINDOWS:
        case SPI_SETSHOWSOUNDS: case SPI_SETKEYBOARDPREF: case SPI_SETSCREENREADER: case SPI_SETFONTSMOOTHING:
        case SPI_SETDRAGWIDTH: case SPI_SETDRAGHEIGHT: case SPI_SETLOWPOWERTIMEOUT: case SPI_SETPOWEROFFTIMEOUT:
        case SPI_SETLOWPOWERACTIVE: case SPI_SETPOWEROFFACTIVE: case SPI_SETMOUSETRAILS: case SPI_SETSNAPTODEFBUTTON:
        case SPI_SETMOUSEHOVERWIDTH: case SPI_SETMOUSEHOVERHEIGHT: case SPI_SETMOUSEHOVERTIME:
        case SPI_SETWHEELSCROLLLINES: case SPI_SETMENUSHOWDELAY: case SPI_SETSHOWIMEUI: case SPI_SETMOUSECLICKLOCK:
        case SPI_SETMOUSECLICKLOCKTIME:
            return SetNumber;

        case SPI_SETDESKPATTERN: case SPI_SETCURSORS: case SPI_SETICONS: case SPI_SETLANGTOGGLE:
            return SetWithoutValue;
        case SPI_ICONHORIZONTALSPACING: case SPI_ICONVERTICALSPACING: return GetOrSetNumber;
        case SPI_SETDEFAULTINPUTLANG: case SPI_SETFONTSMOOTHINGCONTRAST: return SetNumberByAddress;
        case SPI_SETMOUSESPEED: return SetNumberAsPointer;
        case SPI_SETDESKWALLPAPER: return SetWallpaper;
        case SPI_GETDESKWALLPAPER: return GetWallpaper;
        case SPI_GETWINDOWSEXTENSION: return GetExtension;
        case SPI_GETWORKAREA: return GetRecord<RECT>;
        case SPI_SETWORKAREA: return SetWorkArea;
        default: return nullptr;
    }
    // clang-format on
}

struct RecordRequests {
    UINT GetAction, SetAction;
    Form Get, Set;
};

template <typename Record>
constexpr RecordRequests RequestsFor(UINT get, UINT set) {
    return {get, set, GetRecord<Record>, SetRecord<Record>};
}

constexpr RecordRequests kRecordRequests[] = {
    RequestsFor<MouseSettings>(SPI_GETMOUSE, SPI_SETMOUSE),
    RequestsFor<LOGFONTA>(SPI_GETICONTITLELOGFONT, SPI_SETICONTITLELOGFONT),
    RequestsFor<NONCLIENTMETRICSA>(SPI_GETNONCLIENTMETRICS, SPI_SETNONCLIENTMETRICS),
    RequestsFor<MINIMIZEDMETRICS>(SPI_GETMINIMIZEDMETRICS, SPI_SETMINIMIZEDMETRICS),
    RequestsFor<ICONMETRICSA>(SPI_GETICONMETRICS, SPI_SETICONMETRICS),
    RequestsFor<FILTERKEYS>(SPI_GETFILTERKEYS, SPI_SETFILTERKEYS),
    RequestsFor<TOGGLEKEYS>(SPI_GETTOGGLEKEYS, SPI_SETTOGGLEKEYS),
    RequestsFor<MOUSEKEYS>(SPI_GETMOUSEKEYS, SPI_SETMOUSEKEYS),
    RequestsFor<STICKYKEYS>(SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS),
    RequestsFor<ACCESSTIMEOUT>(SPI_GETACCESSTIMEOUT, SPI_SETACCESSTIMEOUT),
    RequestsFor<SERIALKEYSA>(SPI_GETSERIALKEYS, SPI_SETSERIALKEYS),
    RequestsFor<SOUNDSENTRYA>(SPI_GETSOUNDSENTRY, SPI_SETSOUNDSENTRY),
    RequestsFor<HIGHCONTRASTA>(SPI_GETHIGHCONTRAST, SPI_SETHIGHCONTRAST),
    RequestsFor<ANIMATIONINFO>(SPI_GETANIMATION, SPI_SETANIMATION),
};

/// In these ranges an even code gets a number and the odd one after it sets it.
constexpr std::pair<UINT, UINT> kPairedRanges[] = {
    {SPI_GETACTIVEWINDOWTRACKING, SPI_SETHOTTRACKING},
    {SPI_GETMENUFADE, SPI_SETDROPSHADOW},
    {SPI_GETUIEFFECTS, SPI_SETUIEFFECTS},
    {SPI_GETFOREGROUNDLOCKTIMEOUT, SPI_SETFOCUSBORDERHEIGHT},
};

/// Null for a request that is not served.
Form FormOf(UINT action) {
    if (const Form form = FormOfSingleRequest(action)) return form;
    for (const RecordRequests& row : kRecordRequests) {
        if (action == row.GetAction || action == row.SetAction) return action == row.GetAction ? row.Get : row.Set;
    }
    for (const auto& [first, last] : kPairedRanges) {
        if (action >= first && action <= last) return action % 2 == 0 ? GetNumber : SetNumberAsPointer;
    }
    return nullptr;
}

std::string DoSysParamInfo(InterpreterContext& context, uint32_t action, std::optional<Text<char>> value,
                           std::optional<uint32_t> iniFlags) {
    if (value && !iniFlags) return context.Fail(Error::SysParamArgumentCount);
    if (iniFlags.value_or(0) > (SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) return context.Fail(Error::BadSysParamIniFlag);
    const Form form = FormOf(action);
    if (!form) return context.Fail(Error::BadSysParamRequest);
    return form({context, action, value, iniFlags.value_or(0)});
}

}  // namespace

BUILTIN(SysParamInfo, Bind<DoSysParamInfo>);

}  // namespace zor
