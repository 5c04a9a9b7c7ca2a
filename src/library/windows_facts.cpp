// The built-ins that report the version of Windows, its metrics and its tick count.
#include "engine/builtin.h"
#include "library/messages.h"

namespace zor {
namespace {

// The values count up from 0 and are the numbers that scripts pass to WinVersion: Summary is 5 and
// ProductType is 9. Inserting or moving an entry would change what existing scripts get.
enum class VersionLevel : int32_t {
    Minor,
    Major,
    Build,
    ServicePackText,
    PlatformCode,
    Summary,
    ServicePackMajor,
    ServicePackMinor,
    SuiteMask,
    ProductType,
};

/// Older systems know only the shorter record, and refuse the longer one.
template <typename Record>
std::optional<Record> ReadVersion() {
    Record record{};
    // Windows tells the two records apart by this size, so it must be set before the call. The
    // cast below works because the longer record begins with the fields of the shorter one.
    record.dwOSVersionInfoSize = sizeof record;
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record)) ? std::optional(record) : std::nullopt;
}

OSVERSIONINFOA BasicVersion() {
    // If Windows refuses the call, the callers see a record of zeros and need no test of their
    // own.
    return ReadVersion<OSVERSIONINFOA>().value_or(OSVERSIONINFOA{});
}

// Translates the platform ids of Windows into the codes that WinVersion and WinMetrics share: 0
// becomes 3, 1 becomes 5 and 2 becomes 4. An id not listed here gives 0.
int32_t GetPlatformCode() {
    enum { kUnknown = 0, kWin32s = 3, kNtFamily, kWindows95Family };
    switch (BasicVersion().dwPlatformId) {
        case VER_PLATFORM_WIN32s: return kWin32s;
        case VER_PLATFORM_WIN32_NT: return kNtFamily;
        case VER_PLATFORM_WIN32_WINDOWS: return kWindows95Family;
        default: return kUnknown;
    }
}

Value TextValue(InterpreterContext& context, std::string_view text) {
    Value value(context);
    value.SetText(text);
    return value;
}

// The pointer to a member lets one function serve fields of different widths. Where the longer
// record is not available the result is an empty text, which a script can tell from a true 0.
Value ExtendedVersion(InterpreterContext& context, auto OSVERSIONINFOEXA::*field) {
    const auto version = ReadVersion<OSVERSIONINFOEXA>();
    return version ? Value(context, (*version).*field) : TextValue(context, "");
}

Value DoWinVersion(InterpreterContext& context, VersionLevel level) {
    const OSVERSIONINFOA version = BasicVersion();
    switch (level) {
        using enum VersionLevel;
        case Minor: return Value(context, version.dwMinorVersion);
        case Major: return Value(context, version.dwMajorVersion);
        // Windows 95 and its successors keep the major and minor version in the high word of the
        // build number. 0x040A08AE is build 0x08AE, or 2222, of version 4.10.
        case Build: return Value(context, Platform.IsWin9x ? LOWORD(version.dwBuildNumber) : version.dwBuildNumber);
        case ServicePackText: return TextValue(context, TrimLeft<char>(version.szCSDVersion));
        case PlatformCode: return Value(context, GetPlatformCode());
        case Summary:
            // Platform id 2 with version 5.1 gives "2-5-1". The first figure is the id as Windows
            // reports it, not the code from GetPlatformCode.
            return TextValue(
                context, Format("%lu-%lu-%lu", version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion));
        case ServicePackMajor: return ExtendedVersion(context, &OSVERSIONINFOEXA::wServicePackMajor);
        case ServicePackMinor: return ExtendedVersion(context, &OSVERSIONINFOEXA::wServicePackMinor);
        case SuiteMask: return ExtendedVersion(context, &OSVERSIONINFOEXA::wSuiteMask);
        case ProductType: return ExtendedVersion(context, &OSVERSIONINFOEXA::wProductType);
    }
    // Reached when the script's number matches none of the levels, since the enum can carry any
    // integer.
    return context.Fail(Error::BadVersionLevel);
}

uint32_t DoDosVersion(bool major) {
    return major ? Platform.OsMajorVersion : Platform.OsMinorVersion;
}

int32_t DisplayColours() {
    constexpr int32_t kMostInFixedPalette = 16, kMostCountableBits = 30;
    // An information context is enough to ask for capabilities, and its owner releases it on each
    // of the returns below.
    const Owned<HDC, DeleteDC> display(CreateICA("DISPLAY", nullptr, nullptr, nullptr));
    const int32_t colours = GetDeviceCaps(display.get(), NUMCOLORS);
    // NUMCOLORS is -1 above 8 bits per pixel, and with a palette it counts only the reserved
    // colours, such as 20 on a display of 256. In both cases the count is worked out from the bits
    // instead.
    if (colours != -1 && colours <= kMostInFixedPalette) return colours;
    const int32_t bits = GetDeviceCaps(display.get(), BITSPIXEL);
    // One plane of 24 bits gives 1 << 24 = 16,777,216 colours. With 32 bits the shift would not
    // fit into an int32_t, so the highest integer stands in.
    return bits > kMostCountableBits ? INT32_MAX : GetDeviceCaps(display.get(), PLANES) << bits;
}

bool ShowsSounds() {
    BOOL shows = FALSE;
    // If the setting cannot be read, the answer is the same as when it is off.
    return SystemParametersInfoA(SPI_GETSHOWSOUNDS, 0, &shows, 0) && shows;
}

Value FloatValue(InterpreterContext& context, double number) {
    Value value(context);
    value.SetFloat(number);
    return value;
}

Value DoWinMetrics(InterpreterContext& context, int32_t code) {
    // The names count up from -7 to -1, so kColours is -1 and the codes from 0 on are left to the
    // system's own metrics. A new entry in the middle would shift all that follow.
    enum { kWow64 = -7, kDialogUnitWidth, kDialogUnitHeight, kPlatform, kAlwaysOne, kAlwaysTwo, kColours };
    constexpr int32_t kUnderWow64 = 2;
    constexpr double kUnitsPerCharacterWidth = 4, kUnitsPerCharacterHeight = 8;
    if (code < kWow64) return context.Fail(Error::BadMetricsCode);
    switch (code) {
        case kWow64: return Value(context, Platform.IsWow64 ? kUnderWow64 : 0);
        // The low word is the average width of a character in the system font and the high word
        // its height. The divisors are doubles, so the fraction survives: a width of 7 pixels
        // gives 1.75 per dialog unit.
        case kDialogUnitWidth: return FloatValue(context, LOWORD(GetDialogBaseUnits()) / kUnitsPerCharacterWidth);
        case kDialogUnitHeight: return FloatValue(context, HIWORD(GetDialogBaseUnits()) / kUnitsPerCharacterHeight);
        case kPlatform: return Value(context, GetPlatformCode());
        case kAlwaysOne: return Value(context, 1);
        case kAlwaysTwo: return Value(context, 2);
        case kColours: return Value(context, DisplayColours());
        case SM_SHOWSOUNDS: return Value(context, ShowsSounds());
        // Only the low 16 bits of the code count, so 65537 asks for the same metric as 1.
        default: return Value(context, GetSystemMetrics(LOWORD(code)));
    }
}

/// The mode flags of 16-bit Windows, which are the same on every later system.
int32_t DoWinConfig() {
    constexpr int32_t kModeFlags = 45;
    return kModeFlags;
}

// The count of milliseconds begins again at 0 after about 49.7 days, so a later reading can be
// smaller than an earlier one.
DWORD DoGetTickCount() {
    return GetTickCount();
}

void DoIconArrange() {
    ArrangeIconicWindows(GetDesktopWindow());
}

}  // namespace

BUILTIN(DosVersion, Quiet(Bind<DoDosVersion>));
BUILTIN(GetTickCount, Quiet(Bind<DoGetTickCount>));
BUILTIN(IconArrange, Bind<DoIconArrange>);
BUILTIN(WinConfig, Quiet(Bind<DoWinConfig>));
BUILTIN(WinMetrics, Quiet(Bind<DoWinMetrics>));
BUILTIN(WinVersion, Quiet(Bind<DoWinVersion>));

}  // namespace zor
