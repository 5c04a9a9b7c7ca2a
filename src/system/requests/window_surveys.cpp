// The IntControl requests that look through many windows. Their lists are separated by TABs, whatever the
// file list delimiter is.
#include "base/system_limits.h"
#include "engine/int_control.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/process_list.h"

namespace zor {
namespace {

/// For each of three classes, what the last window of that class looked like.
struct ClassSurvey {
    enum Finding : char { kNone = '0', kHidden = '1', kVisible = '2' };

    std::array<std::string_view, 3> Classes;
    std::array<Finding, 3> Findings{kNone, kNone, kNone};

    bool operator()(HWND window) {
        const std::string name = WindowClass(window);
        for (size_t index = 0; index < Classes.size(); ++index) {
            if (!name.empty() && name == Classes[index]) Findings[index] = IsWindowVisible(window) ? kVisible : kHidden;
        }
        return true;
    }
};

}  // namespace

extern "C" BOOL CALLBACK WinEnumChildClasses(HWND window, LPARAM context) {
    return VisitWindow<ClassSurvey>(window, context);
}

namespace {

void SurveyChildClasses(IntControlCall& call) {
    ClassSurvey survey{{call.P2, call.P3, call.P4}};
    const HWND window = FitsLimit(call.P1, kMaxClassName) ? FindWindowA(call.P1.c_str(), nullptr) : nullptr;
    VisitDescendants(call.Context, window, survey, WinEnumChildClasses);
    call.Answer(Format("%c %c %c", survey.Findings[0], survey.Findings[1], survey.Findings[2]));
}

void AddItem(std::string& list, std::string_view item) {
    if (!list.empty()) list += '\t';
    list += item;
}

void ListExplorerWindows(IntControlCall& call) {
    const bool folders = call.Num1 == 1;
    std::string list;
    auto add = [&](HWND window) {
        if (WindowClass(window) != (folders ? "CabinetWClass" : "ExploreWClass")) return true;
        if (!folders || !IsWindowOf64BitProgram(window)) AddItem(list, MakeWinId(window));
        return true;
    };
    VisitTopWindows(call.Context, add);
    call.Answer(list);
}

/// A list that an enumeration of the system fills.
struct Listing {
    InterpreterContext& Context;
    std::string Items{};

    static BOOL CALLBACK AddName(char* name, LPARAM self) {
        return Add(self, [name] { return name; });
    }
    static BOOL CALLBACK AddWindow(HWND window, LPARAM self) {
        return Add(self, [window] { return MakeWinId(window); });
    }
    LPARAM AsParameter() { return reinterpret_cast<LPARAM>(this); }

private:
    static bool Add(LPARAM self, auto makeItem) {
        Listing& listing = *reinterpret_cast<Listing*>(self);
        return Guarded(listing.Context, [&] {
            AddItem(listing.Items, makeItem());
            return true;
        });
    }
};

#define USER_FUNCTION(name) SystemFunction<decltype(name)>("USER32.DLL", #name)

bool ListDesktops(Listing& listing) {
    const auto getStation = USER_FUNCTION(GetProcessWindowStation);
    const auto enumerate = USER_FUNCTION(EnumDesktopsA);
    const HWINSTA station = getStation && enumerate ? getStation() : nullptr;
    return station && enumerate(station, Listing::AddName, listing.AsParameter());
}

bool ListDesktopWindows(Listing& listing, Text<char> name) {
    if (!FitsLimit(name, kMaxPath)) return false;  // no desktop has a longer name
    const auto open = USER_FUNCTION(OpenDesktopA);
    const auto close = USER_FUNCTION(CloseDesktop);
    const auto enumerate = USER_FUNCTION(EnumDesktopWindows);
    const HDESK desktop = open && close && enumerate ? open(name.c_str(), 0, FALSE, DESKTOP_ENUMERATE) : nullptr;
    if (!desktop) return false;
    const ScopeExit closeDesktop([&] { close(desktop); });
    return enumerate(desktop, Listing::AddWindow, listing.AsParameter());
}

void ListDesktopsOrWindows(IntControlCall& call) {
    Listing listing{call.Context};
    const bool listed =
        Platform.IsWinNT && (call.P1.empty() ? ListDesktops(listing) : ListDesktopWindows(listing, call.P1));
    call.Answer(listed ? listing.Items : "");
}

}  // namespace

INT_CONTROL(25, SurveyChildClasses);
INT_CONTROL(31, ListExplorerWindows);
INT_CONTROL(84, ListDesktopsOrWindows);

}  // namespace zor
