#include "dialogs/engine/control_types.h"

#include <commctrl.h>

namespace zor {
namespace {

constexpr uint32_t kLabel = kTakesText | kTakesFont | kTakesTextColor | kTakesBackColor;
constexpr uint32_t kField = kLabel | kTakesVariable;

constexpr uint32_t kBasicStyles = kStyleInvisible | kStyleDisabled;
constexpr uint32_t kLabelStyles = kBasicStyles | kStyleCentered | kStyleRightAligned;
constexpr uint32_t kEditStyles =
    kBasicStyles | kStyleReadOnly | kStyleDigitsOnly | kStyleCaretAtStart | kStyleCaretAtEnd;
constexpr uint32_t kButtonStyles = kBasicStyles | kStyleDefaultButton | kStyleFlat;
constexpr uint32_t kListStyles = kBasicStyles | kStyleExactHeight;

constexpr DWORD kListWindow = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT;

/// In the order of ControlType.
constexpr ControlClass kControlClassTable[] = {
    {L"STATICTEXT", kLabel, kLabelStyles, "Static", 0, 0},
    {L"EDITBOX", kField, kEditStyles | kStylePassword, "Edit", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE},
    {L"RADIOBUTTON", kField | kTakesValue, kBasicStyles, "Button", WS_TABSTOP | BS_RADIOBUTTON, 0},
    {L"CHECKBOX", kField | kTakesValue, kBasicStyles, "Button", WS_TABSTOP | BS_CHECKBOX, 0},
    {L"VARYTEXT", kField, kLabelStyles, "Static", 0, 0},
    {L"FILELISTBOX", kField, kListStyles, "ListBox", kListWindow, WS_EX_CLIENTEDGE},
    {L"PUSHBUTTON", kLabel | kTakesValue, kButtonStyles, "Button", WS_TABSTOP, 0},
    {L"ITEMBOX", kField, kListStyles, "ListBox", kListWindow, WS_EX_CLIENTEDGE},
    {L"PICTUREBUTTON", kTakesText | kTakesValue | kTakesImage, kButtonStyles, "Button", WS_TABSTOP, 0},
    {L"PICTURE", kTakesText | kTakesImage, kBasicStyles, "Static", SS_OWNERDRAW, WS_EX_TRANSPARENT},
    {L"DROPLISTBOX", kField, kBasicStyles | kStyleListOnly, "ComboBox",
     WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | CBS_SORT | CBS_HASSTRINGS |
         CBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE},
    {L"MULTILINEBOX", kField, kEditStyles, "Edit",
     WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE},
    {L"GROUPBOX", kLabel, kBasicStyles, "Button", WS_GROUP | BS_GROUPBOX, WS_EX_TRANSPARENT},
    {L"CALENDAR", kTakesText | kTakesVariable | kTakesFont, kBasicStyles, MONTHCAL_CLASSA, WS_BORDER | WS_TABSTOP, 0},
    {L"SPINNER", kField, kBasicStyles | kStyleReadOnly, "Edit", WS_TABSTOP | ES_RIGHT, WS_EX_CLIENTEDGE},
    {L"COMCONTROL", kLabel | kTakesLicenceKey, kStyleInvisible, "ZorComWin",
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 0},
};
static_assert(std::size(kControlClassTable) == static_cast<size_t>(ControlType::ComControl) + 1);

constexpr std::pair<ControlStyle, DWORD> kWindowStyles[] = {
    {kStyleDisabled, WS_DISABLED},
    {kStyleListOnly, CBS_DROPDOWNLIST},
    {kStyleReadOnly, ES_READONLY},
    {kStylePassword, ES_PASSWORD},
    {kStyleDigitsOnly, ES_NUMBER},
    {kStyleFlat, BS_FLAT},
    {kStyleExactHeight, LBS_NOINTEGRALHEIGHT},
    {kStyleCentered, SS_CENTER},
    {kStyleRightAligned, SS_RIGHT},
};

}  // namespace

const ControlClass& ClassOf(ControlType type) {
    return kControlClassTable[static_cast<size_t>(type)];
}

std::optional<ControlType> ControlTypeFromName(std::wstring_view name) {
    if (EqualNoCase(name, L"CALENDER")) return ControlType::Calendar;  // scripts spell it both ways
    for (const ControlClass& entry : kControlClassTable) {
        if (EqualNoCase(name, entry.Name)) return static_cast<ControlType>(&entry - kControlClassTable);
    }
    return std::nullopt;
}

DWORD ControlStyleToWindowStyle(ControlType type, uint32_t style) {
    if (style & kStyleInvisible) style |= kStyleDisabled;
    if (style & kStyleRightAligned) style &= ~kStyleCentered;
    style &= ClassOf(type).Styles;

    DWORD window = style & kStyleInvisible ? 0 : WS_VISIBLE;
    for (const auto& [bit, windowBits] : kWindowStyles) {
        if (style & bit) window |= windowBits;
    }
    return window;
}

}  // namespace zor
