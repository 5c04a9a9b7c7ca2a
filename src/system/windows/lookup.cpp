#include "system/windows/lookup.h"

#include "engine/pump.h"
#include "system/windows/enumeration.h"

namespace zor {
namespace {

constexpr std::string_view kWinIdPrefix = "#WIN$ID#";
constexpr size_t kWinIdLength = kWinIdPrefix.size() + 8;

template <typename Char>
using TitleBuffer = std::array<Char, kMaxTextLength + 1>;

template <typename Char>
View<Char> ReadTitle(HWND window, TitleBuffer<Char>& buffer) {
    if (!window) return {};
    buffer[0] = 0;  // a window that has just gone leaves the buffer as it is
    const int length = ForChar<Char>(GetWindowTextA, GetWindowTextW)(window, buffer.data(), buffer.size());
    return UpToTerminator(buffer.data(), std::clamp<int>(length, 0, kMaxTextLength));
}

/// Equal as the user's locale sees it, with regard to case.
template <typename Char>
bool SameTitle(View<Char> a, View<Char> b) {
    if (a == b) return true;
    const auto compare = ForChar<Char>(CompareStringA, CompareStringW);
    return compare(LOCALE_USER_DEFAULT, 0, a.data(), a.size(), b.data(), b.size()) == CSTR_EQUAL;
}

enum class Level { Top, Child };

template <typename Char, Level kLevel>
struct TitleSearch {
    View<Char> Pattern;
    HWND Found = nullptr;

    bool operator()(HWND window) {
        TitleBuffer<Char> buffer;
        const View<Char> title = ReadTitle<Char>(window, buffer);
        if (!MatchPartialTitle(title, Pattern) || (kLevel == Level::Top && IsDosHelperTitle(title))) return true;
        Found = window;
        return false;
    }
};

}  // namespace

extern "C" BOOL CALLBACK WinEnumFuncx(HWND window, LPARAM context) {
    return VisitWindow<TitleSearch<char, Level::Top>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumFuncxW(HWND window, LPARAM context) {
    return VisitWindow<TitleSearch<wchar_t, Level::Top>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumDaChild(HWND window, LPARAM context) {
    return VisitWindow<TitleSearch<char, Level::Child>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumDaChildW(HWND window, LPARAM context) {
    return VisitWindow<TitleSearch<wchar_t, Level::Child>>(window, context);
}

template <typename Char>
String<Char> WindowTitle(HWND window) {
    TitleBuffer<Char> buffer;
    return String<Char>(ReadTitle<Char>(window, buffer));
}

std::string WindowClass(HWND window) {
    constexpr int kLongestClassName = 256;
    char name[kLongestClassName + 1];
    return std::string(name, GetClassNameA(window, name, std::size(name)));
}

RECT WindowRect(HWND window) {
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    return rectangle;
}

template <typename Char>
bool MatchPartialTitle(View<Char> title, View<Char> pattern) {
    if (title.empty() || pattern.size() > kMaxTextLength) return false;
    const bool anyStart = pattern.size() >= 2 && pattern.front() == '~';
    const bool toTheEnd = pattern.size() >= 2 && LastChar(pattern) == '~';
    if (anyStart) pattern.remove_prefix(1);
    if (toTheEnd) pattern.remove_suffix(1);

    if (anyStart) return !pattern.empty() && (toTheEnd ? title.ends_with(pattern) : title.find(pattern) != npos);
    return pattern.size() <= title.size() && SameTitle(toTheEnd ? title : title.substr(0, pattern.size()), pattern);
}

std::string MakeWinId(HWND window) {
    return std::string(kWinIdPrefix) + Format("%08X", static_cast<unsigned>(HandleToInt(window)));
}

template <typename Char>
bool IsWinId(View<Char> text) {
    return text.size() == kWinIdLength && std::equal(kWinIdPrefix.begin(), kWinIdPrefix.end(), text.begin());
}

template <typename Char>
HWND WinIdToHandle(View<Char> text) {
    if (!IsWinId(text)) return nullptr;
    const auto number = TextToIntRadix(Convert<char>(text.substr(kWinIdPrefix.size())), 16);
    const auto window = IntToHandle<HWND>(number.value_or(0));
    return IsWindow(window) ? window : nullptr;
}

template <typename Char>
HWND FindTopWindow(InterpreterContext& context, View<Char> name) {
    if (IsWinId(name)) return WinIdToHandle(name);
    TitleSearch<Char, Level::Top> search{name};
    VisitTopWindows(context, search, ForChar<Char>(WinEnumFuncx, WinEnumFuncxW));
    return search.Found;
}

template <typename Char>
HWND FindChildWindow(InterpreterContext& context, HWND parent, View<Char> name) {
    if (IsWinId(name)) {
        const HWND child = WinIdToHandle(name);
        return IsChild(parent, child) ? child : nullptr;
    }
    TitleSearch<Char, Level::Child> search{name};
    VisitDescendants(context, parent, search, ForChar<Char>(WinEnumDaChild, WinEnumDaChildW));
    return search.Found;
}

template <typename Char>
HWND LookupWindow(InterpreterContext& context, View<Char> name, int32_t seconds) {
    constexpr DWORD kRetryInterval = 1000;
    if (name.empty()) return context.Host.MainWindow;
    if (IsWinId(name)) return WinIdToHandle(name);

    for (; seconds >= 0; --seconds) {
        if (const HWND window = FindTopWindow(context, name)) return window;
        if (seconds > 0) TimedWait(context, kRetryInterval);
        if (context.Stop.StopFlag) break;
    }
    return nullptr;
}

#define INSTANTIATE(Char)                                                 \
    template String<Char> WindowTitle<Char>(HWND);                        \
    template bool MatchPartialTitle(View<Char>, View<Char>);              \
    template bool IsWinId(View<Char>);                                    \
    template HWND WinIdToHandle(View<Char>);                              \
    template HWND FindTopWindow(InterpreterContext&, View<Char>);         \
    template HWND FindChildWindow(InterpreterContext&, HWND, View<Char>); \
    template HWND LookupWindow(InterpreterContext&, View<Char>, int32_t)
INSTANTIATE(char);
INSTANTIATE(wchar_t);

}  // namespace zor
