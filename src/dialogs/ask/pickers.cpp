// AskColor and AskFont: the system's pickers, with the user's choices remembered in the registry.
#include "base/system_limits.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

/// The values that a picker keeps under a script's key name. Without a name nothing is read or written.
class Remembered {
public:
    Remembered(std::string_view keyName, std::string_view picker) {
        if (!keyName.empty()) path_.append("Software\\Brackmoor\\").append(keyName).append("\\").append(picker);
    }

    /// Leaves `value` alone unless the stored one has the very type and size.
    template <typename T>
    bool Read(const char* name, DWORD type, T& value) const {
        OwnedKey key;
        if (path_.empty() || RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_QUERY_VALUE, key.put()))
            return false;
        T stored{};
        DWORD storedType = 0, size = sizeof stored;
        if (RegQueryValueExA(key.get(), name, nullptr, &storedType, reinterpret_cast<BYTE*>(&stored), &size) ||
            storedType != type || size != sizeof stored)
            return false;
        value = stored;
        return true;
    }

    template <typename T>
    void Write(const char* name, DWORD type, const T& value) const {
        OwnedKey key;
        if (path_.empty() ||
            RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr))
            return;
        RegSetValueExA(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

private:
    std::string path_;
};

/// The system documents no longer name for a key, steps and all, so a longer key name is refused whole.
bool RequireKeyName(InterpreterContext& context, std::string_view keyName, MessageId failure) {
    return FitsLimit(keyName, kMaxRegistryKeyName) || context.Fail(failure);
}

UINT_PTR CALLBACK GreyCloseItem(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return TRUE;
}

template <typename Request, typename Picker>
bool RunPicker(InterpreterContext& context, Picker picker, Request& request, MessageId failure) {
    request.lStructSize = sizeof request;
    request.hwndOwner = context.Host.HostWindow;
    request.lpfnHook = GreyCloseItem;
    const InputAllowed input(context);
    return picker(&request) || context.Fail(CommDlgExtendedError() ? failure : Error::Cancelled);
}

// Colours.

enum class ColorFormat : int32_t { Hex, Decimal };

std::string ColorAsHex(COLORREF color) {
    return Format("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
}

std::optional<COLORREF> ParseHexColor(std::string_view text) {
    constexpr int kHexadecimal = 16;
    if (text.size() != std::string_view("#RRGGBB").size() || text[0] != '#') return std::nullopt;
    const std::optional<uint32_t> digits = TextToIntRadix(text.substr(1), kHexadecimal);
    if (!digits) return std::nullopt;
    return RGB(GetBValue(*digits), GetGValue(*digits), GetRValue(*digits));  // a COLORREF has red lowest
}

std::string DoAskColor(InterpreterContext& context, Text<char> preset, Text<char> keyName, ColorFormat format) {
    constexpr COLORREF kGrey = RGB(128, 128, 128), kWhite = RGB(255, 255, 255);
    const std::optional<COLORREF> start = preset.empty() ? kGrey : ParseHexColor(preset);
    if (!start) return context.Fail(Error::BadDefaultColor);
    if (format != ColorFormat::Hex && format != ColorFormat::Decimal) return context.Fail(Error::BadAskColorFormat);
    if (!RequireKeyName(context, keyName, Error::AskColorFailed)) return {};

    const Remembered remembered(keyName, "AskColor");
    std::array<COLORREF, 16> customColors;
    customColors.fill(kWhite);
    remembered.Read("CustomColors", REG_BINARY, customColors);

    CHOOSECOLORA request{};
    request.rgbResult = *start;
    request.lpCustColors = customColors.data();
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    if (!RunPicker(context, ChooseColorA, request, Error::AskColorFailed)) return {};

    remembered.Write("CustomColors", REG_BINARY, customColors);
    const COLORREF color = request.rgbResult;
    if (format == ColorFormat::Hex) return ColorAsHex(color);
    return Format("%d|%d|%d", GetRValue(color), GetGValue(color), GetBValue(color));
}

// Fonts.

constexpr std::array<DWORD, 3> kFontsOfType{CF_SCREENFONTS, CF_PRINTERFONTS, CF_BOTH};

/// What each bit of AskFont's flags asks for, from the lowest.
constexpr std::array<DWORD, 7> kFontFilters{
    CF_SCRIPTSONLY,  CF_NOVECTORFONTS, CF_FIXEDPITCHONLY, CF_WYSIWYG | CF_SCALABLEONLY | CF_BOTH,
    CF_SCALABLEONLY, CF_TTONLY,        CF_NOVERTFONTS};

using OwnedDevice = Owned<HDC, DeleteDC>;

OwnedDevice OpenDefaultPrinter() {
    char entry[kMaxTextLength + 1];
    GetProfileStringA("windows", "device", "", entry, sizeof entry);
    std::array<std::string, 3> parts;
    std::string_view rest = entry;
    for (std::string& part : parts) {
        const size_t comma = FindChar(rest, ',');
        part = Trim(rest.substr(0, comma));
        if (part.empty()) return {};
        rest.remove_prefix(comma == npos ? rest.size() : comma + 1);
    }
    const auto& [printer, driver, port] = parts;
    return OwnedDevice(CreateDCA(driver.c_str(), printer.c_str(), port.c_str(), nullptr));
}

std::string DescribeChosenFont(const CHOOSEFONTA& request) {
    const LOGFONTA& font = *request.lpLogFont;
    return Format("%ld|%ld|%ld|%ld|%ld|%d|%d|%d|%d|%d|%d|%d|%d|%.*s\t%d\t%s\t%d", font.lfHeight, font.lfWidth,
                  font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic, font.lfUnderline,
                  font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
                  font.lfPitchAndFamily, LF_FACESIZE, font.lfFaceName, request.iPointSize,
                  ColorAsHex(request.rgbColors).c_str(), request.nFontType);
}

std::string DoAskFont(InterpreterContext& context, uint32_t type, uint32_t flags, Text<char> keyName, int32_t format) {
    if (type >= kFontsOfType.size()) return context.Fail(Error::BadAskFontType);
    if (flags >> kFontFilters.size()) return context.Fail(Error::BadAskFontFlags);

    LOGFONTA font{};
    CHOOSEFONTA request{};
    request.lpLogFont = &font;
    request.Flags = kFontsOfType[type] | CF_EFFECTS | CF_ENABLEHOOK;
    for (size_t bit = 0; bit < kFontFilters.size(); ++bit) {
        if (flags >> bit & 1) request.Flags |= kFontFilters[bit];
    }

    const bool needsPrinter = request.Flags & CF_PRINTERFONTS;
    const OwnedDevice printer = needsPrinter ? OpenDefaultPrinter() : OwnedDevice();
    if (needsPrinter && !printer) return context.Fail(Error::NoPrinterContext);
    if (format != 0) return context.Fail(Error::BadAskFontFormat);
    if (!RequireKeyName(context, keyName, Error::AskFontFailed)) return {};
    request.hDC = printer.get();

    const Remembered remembered(keyName, "AskFont");
    remembered.Read("Color", REG_DWORD, request.rgbColors);
    if (remembered.Read("LogFont", REG_BINARY, font)) request.Flags |= CF_INITTOLOGFONTSTRUCT;
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    if (!RunPicker(context, ChooseFontA, request, Error::AskFontFailed)) return {};

    remembered.Write("Color", REG_DWORD, request.rgbColors);
    remembered.Write("LogFont", REG_BINARY, font);
    return DescribeChosenFont(request);
}

}  // namespace

BUILTIN(AskColor, Bind<DoAskColor>);
BUILTIN(AskFont, Bind<DoAskFont>);

}  // namespace zor
