#include "dialogs/engine/painting.h"

#include "dialogs/engine/drawing.h"
#include "dialogs/engine/lists.h"

namespace zor {
namespace {

void DrawTextIn(HDC dc, RECT area, Text<wchar_t> text, UINT format) {
    SetBkMode(dc, TRANSPARENT);
    Platform.IsWinNT ? DrawTextW(dc, text.c_str(), -1, &area, format)
                     : DrawTextA(dc, ToAnsi(text).c_str(), -1, &area, format);
}

COLORREF CaptionColor(const Control& control, bool disabled) {
    if (disabled) return GetSysColor(COLOR_GRAYTEXT);
    return control.TextColor == kNoColor ? GetSysColor(COLOR_BTNTEXT) : control.TextColor;
}

/// Draws a disabled button's caption in the middle of `area`.
template <typename Char>
bool DrawEmbossed(HDC dc, const RECT& area, std::wstring_view caption) {
    constexpr int kRelief = 2;  // the embossing reaches beyond the measured text
    const String<Char> text = Convert<Char>(caption);
    RECT size{};
    if (!ForChar<Char>(DrawTextA, DrawTextW)(dc, text.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE)) return false;
    if (IntersectClipRect(dc, area.left, area.top, area.right, area.bottom) == ERROR) return false;
    return ForChar<Char>(DrawStateA, DrawStateW)(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()),
                                                 text.size(), (area.left + area.right - size.right) / 2,
                                                 (area.top + area.bottom - size.bottom) / 2, size.right + kRelief,
                                                 size.bottom + kRelief, DST_PREFIXTEXT | DSS_DISABLED);
}

struct ButtonLook {
    bool Enabled, Flat, Pushed, Default;
    RECT Frame;  // inside the default button's outline
    RECT Face;   // inside the edges
};

ButtonLook LookOf(const Control& button) {
    ButtonLook look{};
    look.Enabled = IsWindowEnabled(button.Window);
    look.Flat = button.HasStyle(kStyleFlat);
    look.Pushed = look.Enabled && button.Pushed;
    look.Default = look.Enabled && button.ShownAsDefault && GetForegroundWindow() == button.Owner->Window;
    GetClientRect(button.Window, &look.Frame);
    if (look.Default) InflateRect(&look.Frame, -1, -1);
    look.Face = look.Flat && button.Image
                    ? look.Frame
                    : Inflated(look.Frame, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    return look;
}

/// What a button shows keeps its size and place when the default outline narrows the face.
RECT ContentArea(const ButtonLook& look, const RECT& face) {
    return look.Default ? Inflated(face, 1, 1) : face;
}

void PaintCaption(HDC dc, const Control& button, const ButtonLook& look, const RECT& face) {
    FillRect(dc, look.Flat ? &look.Frame : &face, button.Brush ? button.Brush.get() : GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, button.Font());
    SetTextColor(dc, CaptionColor(button, !look.Enabled));
    SetBkMode(dc, TRANSPARENT);
    if (!look.Enabled && Platform.HasNewShell &&
        ForPlatform(DrawEmbossed<char>, DrawEmbossed<wchar_t>)(dc, face, button.Caption))
        return;
    DrawTextIn(dc, ContentArea(look, face), button.Caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintImage(HDC dc, Control& button, const ButtonLook& look, const RECT& face) {
    const RECT area = ContentArea(look, face);
    IntersectClipRect(dc, face.left, face.top, face.right, face.bottom);
    button.Image.Paint(dc, &area);
    if (!look.Enabled) InvertRect(dc, &face);
}

void PaintFace(HDC dc, Control& button, const ButtonLook& look) {
    const auto state = KeepDcState(dc);
    RECT face = look.Face;
    if (look.Pushed && !(look.Flat && button.Image)) OffsetRect(&face, 1, 1);
    button.Image ? PaintImage(dc, button, look, face) : PaintCaption(dc, button, look, face);
}

bool DrawPictureControl(Control& picture, const DRAWITEMSTRUCT& item) {
    if (picture.Image) return picture.Image.Paint(item.hDC, &item.rcItem);
    const auto state = KeepDcState(item.hDC);
    SetTextColor(item.hDC, CaptionColor(picture, picture.HasStyle(kStyleDisabled)));
    DrawTextIn(item.hDC, item.rcItem, ControlText(item.hwndItem), DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS);
    return true;
}

/// The dropped-down list is no child of the dialog, and so does not ask for the control's colour.
void FillBelowLastItem(const Control& list, const DRAWITEMSTRUCT& item) {
    const bool isLast = static_cast<LRESULT>(item.itemID) + 1 == Send(list.Window, CB_GETCOUNT);
    if (!list.Brush || !isLast || (item.itemState & ODS_COMBOBOXEDIT)) return;
    RECT dropped{};
    Send(list.Window, CB_GETDROPPEDCONTROLRECT, 0, &dropped);
    MapWindowPoints(HWND_DESKTOP, list.Window, reinterpret_cast<POINT*>(&dropped), 2);
    const RECT rest{item.rcItem.left, item.rcItem.bottom, dropped.right, dropped.bottom};
    FillRect(item.hDC, &rest, list.Brush.get());
}

void DrawItemText(const Control& list, const DRAWITEMSTRUCT& item) {
    const auto state = KeepDcState(item.hDC);
    const bool selected = item.itemState & ODS_SELECTED;
    SetTextColor(item.hDC,
                 selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : CaptionColor(list, item.itemState & ODS_DISABLED));
    SetBkColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHT) : list.BackColor);
    ExtTextOutA(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, "", 0, nullptr);

    RECT area = item.rcItem;
    area.left = (LOWORD(GetDialogBaseUnits()) / 2) & ~1;
    DrawTextIn(item.hDC, area, ItemAt(list, item.itemID), DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool DrawDropListItem(const Control& list, const DRAWITEMSTRUCT& item) {
    if (static_cast<int>(item.itemID) < 0) return false;
    FillBelowLastItem(list, item);
    DrawItemText(list, item);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
    return true;
}

}  // namespace

void PaintDialogBackground(Dialog& dialog, HDC dc) {
    DialogBackground& background = dialog.Background;
    RECT area{};
    GetClipBox(dc, &area);
    FillRect(dc, &area, background.Brush ? background.Brush.get() : GetSysColorBrush(COLOR_BTNFACE));
    background.Image.Paint(dc, nullptr, true);
}

void PaintPushButton(Control& button) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(button.Window, &paint);
    const ScopeExit end([&] { EndPaint(button.Window, &paint); });
    ButtonLook look = LookOf(button);
    const UINT frame = DFCS_BUTTONPUSH | (look.Enabled ? 0 : DFCS_INACTIVE) | (look.Pushed ? DFCS_PUSHED : 0) |
                       (look.Flat ? DFCS_FLAT : 0);
    if (!dc || !DrawFrameControl(dc, &look.Frame, DFC_BUTTON, frame)) return;

    PaintFace(dc, button, look);
    const int inset = button.Image ? 2 : 1;
    const RECT focus = Inflated(look.Face, -inset, -inset), outline = Inflated(look.Frame, 1, 1);
    if (button.HasFocus) DrawFocusRect(dc, &focus);
    if (look.Default) FrameRect(dc, &outline, GetSysColorBrush(COLOR_BTNTEXT));
}

bool DrawControlItem(Control& control, const DRAWITEMSTRUCT& item) {
    if (!item.hDC) return false;
    if (control.Is(ControlType::Picture)) return DrawPictureControl(control, item);
    return control.Is(ControlType::DropListBox) && DrawDropListItem(control, item);
}

std::optional<HBRUSH> ColorControl(const Control& control, HDC dc) {
    if (control.IsPushButton()) return nullptr;
    if (control.TextColor == kNoColor && !control.Brush && !control.IsLabel()) return std::nullopt;

    if (control.TextColor != kNoColor) SetTextColor(dc, control.TextColor);
    control.BackColor == kNoColor ? void(SetBkMode(dc, TRANSPARENT)) : void(SetBkColor(dc, control.BackColor));
    if (control.Brush) return control.Brush.get();
    if (control.IsLabel()) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return GetSysColorBrush(control.Is(ControlType::GroupBox) ? COLOR_BTNFACE : COLOR_WINDOW);
}

bool RealizeDialogPalettes(Dialog& dialog, bool background) {
    bool changed = dialog.Background.Image.RealizeFor(dialog.Window, background);
    for (Control& control : dialog.Controls) changed |= control.Image.RealizeFor(control.Window, true);
    return changed;
}

}  // namespace zor
