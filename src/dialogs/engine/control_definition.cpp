// One reader for each field of a control's definition. A reader gives its fault, or Error::None.
#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/definition.h"

namespace zor {
namespace {

using Field = std::wstring_view;

MessageId FaultUnless(bool sound, MessageId fault) {
    return sound ? Error::None : fault;
}

std::string Narrow(const Control& control, Field field) {
    return ScriptText(control.Owner->Context, field);
}

template <POINT Control::*Pair, LONG POINT::*Axis, LONG kDefault>
MessageId ReadCoordinate(Control& control, Field field) {
    const LONG units = IsDefaultWord(field) ? kDefault : TextToInt(field);
    control.*Pair.*Axis = UnitsToPixels({units, units}).*Axis;
    return FaultUnless(!field.empty(), Error::BadControlGeometry);
}

MessageId ReadType(Control& control, Field field) {
    const auto type = ControlTypeFromName(field);
    if (!type) return Error::BadControlType;
    control.Type = *type;
    control.TextColor = control.DefaultTextColor();
    control.SetBackColor(kNoColor);

    const auto isFileList = [](const Control& other) { return other.Is(ControlType::FileListBox); };
    return FaultUnless(!isFileList(control) || !control.Owner->FindControl(isFileList), Error::SecondFileListBox);
}

MessageId ReadVariable(Control& control, Field field) {
    if (control.Takes(kTakesVariable)) {
        control.Variable = Cut<char>(Narrow(control, field), kMaxNameLength);
        return FaultUnless(!field.empty(), Error::ControlVariableMissing);
    }
    if (IsDefaultWord(field)) return Error::None;
    control.LicenceKey = Narrow(control, field);
    return FaultUnless(control.Takes(kTakesLicenceKey), Error::ControlTakesNoVariable);
}

MessageId ReadCaption(Control& control, Field field) {
    if (IsDefaultWord(field)) return Error::None;
    control.Caption = field;
    return FaultUnless(control.Takes(kTakesText), Error::ControlTakesNoText);
}

MessageId ReadValue(Control& control, Field field) {
    if (!control.Takes(kTakesValue)) return FaultUnless(IsDefaultWord(field), Error::ControlTakesNoValue);
    if (!IsIntegerText(field)) return Error::BadControlValue;
    control.ButtonValue = TextToInt(field);
    return FaultUnless(control.ButtonValue != 0 || control.IsPushButton(), Error::BadButtonValue);
}

MessageId ReadTabOrder(Control& control, Field field) {
    control.TabOrder = TextToInt(field);
    return FaultUnless(IsDefaultWord(field) || IsIntegerText(field), Error::BadControlTabOrder);
}

MessageId ReadStyle(Control& control, Field field) {
    control.Style = TextToInt(field);
    return FaultUnless(IsDefaultWord(field) || IsIntegerText(field), Error::BadControlStyle);
}

MessageId ReadFont(Control& control, Field field) {
    if (IsDefaultWord(field)) return Error::None;
    if (!control.Takes(kTakesFont)) return Error::ControlTakesNoFont;
    control.OwnFont = ParseFontDescription(field, DialogCodePage(control.Owner->Context));
    return FaultUnless(static_cast<bool>(control.OwnFont), Error::BadControlFont);
}

MessageId ReadTextColor(Control& control, Field field) {
    if (IsDefaultWord(field)) return Error::None;
    if (!control.Takes(kTakesTextColor)) return Error::ControlTakesNoTextColor;
    control.TextColor = ParseColorDescription(field).value_or(kNoColor);
    return FaultUnless(control.TextColor != kNoColor, Error::BadControlTextColor);
}

MessageId ReadBackground(Control& control, Field field) {
    if (IsDefaultWord(field)) return Error::None;
    if (control.Takes(kTakesImage)) {
        control.Image = DialogImage::Load(Narrow(control, field));  // without it, the control shows its text
        return Error::None;
    }
    if (!control.Takes(kTakesBackColor)) return Error::ControlTakesNoBackground;
    const auto color = ParseColorDescription(field);
    control.SetBackColor(color.value_or(kNoColor));
    return FaultUnless(color.has_value(), Error::BadControlBackColor);
}

constexpr MessageId (*kFieldReaders[])(Control&, Field) = {
    ReadCoordinate<&Control::Position, &POINT::x, 8>,
    ReadCoordinate<&Control::Position, &POINT::y, 16>,
    ReadCoordinate<&Control::Size, &POINT::x, 44>,
    ReadCoordinate<&Control::Size, &POINT::y, 32>,
    ReadType,
    ReadVariable,
    ReadCaption,
    ReadValue,
    ReadTabOrder,
    ReadStyle,
    ReadFont,
    ReadTextColor,
    ReadBackground,
};

}  // namespace

MessageId ParseControlDefinition(Control& control, std::wstring_view definition) {
    for (const auto read : kFieldReaders) {
        const FieldSyntax captionSyntax =
            control.Is(ControlType::ItemBox) ? FieldSyntax::ItemList : FieldSyntax::Caption;
        const auto field = NextDefinitionField(definition, read == ReadCaption ? captionSyntax : FieldSyntax::Plain);
        const MessageId fault = field ? read(control, *field) : Error::TooFewControlFields;
        if (fault != Error::None) return fault;
    }
    return FaultUnless(definition.empty(), Error::TooManyControlFields);
}

}  // namespace zor
