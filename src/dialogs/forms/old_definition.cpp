#include "dialogs/forms/old_definition.h"

#include "dialogs/definition_variables.h"
#include "dialogs/messages.h"

namespace zor {
namespace {

constexpr int kUnitsAcross = 4, kUnitsDown = 8;

enum Attribute : size_t { kX, kY, kWidth, kHeight, kType, kVariable, kText, kValue, kAttributeCount };

constexpr std::pair<std::string_view, FieldKind> kTypes[] = {
    {"STATICTEXT", FieldKind::Label},        {"EDITBOX", FieldKind::Edit},
    {"RADIOBUTTON", FieldKind::RadioButton}, {"CHECKBOX", FieldKind::CheckBox},
    {"VARYTEXT", FieldKind::VariableText},   {"FILELISTBOX", FieldKind::FileList},
    {"PUSHBUTTON", FieldKind::PushButton},   {"ITEMBOX", FieldKind::ItemBox},
};

/// These formats have 16-bit coordinates.
int16_t Across(int32_t units) {
    return static_cast<int16_t>(int64_t{units} * BaseUnits().cx / kUnitsAcross);
}

int16_t Down(int32_t units) {
    return static_cast<int16_t>(int64_t{units} * BaseUnits().cy / kUnitsDown);
}

/// Quotes keep commas and blanks, and are dropped themselves.
std::vector<std::string> SplitAttributes(std::string_view line) {
    std::vector<std::string> attributes;
    for (size_t at = 0; at < line.size(); ++at) {
        std::string& attribute = attributes.emplace_back();
        for (bool quoted = false; at < line.size() && (quoted || line[at] != ','); ++at) {
            if (line[at] == '"') {
                quoted = !quoted;
            } else if (line[at] != '\t' && (quoted || line[at] != ' ')) {
                attribute += line[at];
            }
        }
    }
    return attributes;
}

int32_t NumberOr(std::string_view attribute, int32_t usual) {
    return EqualNoCase(attribute, "DEFAULT") ? usual : TextToInt(attribute);
}

/// Only the beginning of a definition is searched for the text.
std::string CaptionIn(std::string_view line) {
    constexpr size_t kSearchedLength = 99;
    const std::vector<std::string> attributes = SplitAttributes(Cut(line, kSearchedLength));
    return attributes.size() > kText ? attributes[kText] : "";
}

bool ParseControl(InterpreterContext& context, std::string_view line, FormField& field) {
    constexpr int32_t kUsualX = 8, kUsualY = 16, kUsualWidth = 44, kUsualHeight = 32;
    std::vector<std::string> attributes = SplitAttributes(line);
    const size_t given = attributes.size();
    attributes.resize(kAttributeCount, "DEFAULT");

    const auto type =
        std::ranges::find_if(kTypes, [&](const auto& row) { return EqualNoCase(row.first, attributes[kType]); });
    if (type == std::end(kTypes)) return context.Fail(Error::BadControlType);
    field.Kind = type->second;
    field.Value = static_cast<int8_t>(NumberOr(attributes[kValue], 0));

    const bool needsValue = field.Kind == FieldKind::RadioButton || field.Kind == FieldKind::CheckBox;
    if (needsValue && field.Value == 0) return context.Fail(Error::BadButtonValue);
    if (given > (needsValue || field.Kind == FieldKind::PushButton ? kAttributeCount : kValue))
        return context.Fail(Error::TooManyControlFields);

    const bool isList = field.Kind == FieldKind::FileList || field.Kind == FieldKind::ItemBox;
    field.X = Across(NumberOr(attributes[kX], kUsualX));
    field.Y = Down(NumberOr(attributes[kY], kUsualY));
    field.Width = Across(NumberOr(attributes[kWidth], kUsualWidth));
    field.Height = isList ? Down(NumberOr(attributes[kHeight], kUsualHeight)) : FormLineHeight();
    field.Variable = Cut<char>(attributes[kVariable], kLongestFieldVariable);
    field.Caption = CaptionIn(line);
    return true;
}

bool ReadControls(InterpreterContext& context, std::string_view name, std::vector<FormField>& fields) {
    constexpr size_t kLongestDefinition = 255;
    const int32_t count = std::min<int32_t>(GetDialogVarInt(context, name, "NumControls").value_or(0), kMostFormFields);
    for (int32_t number = 1; number <= count; ++number) {
        const auto line = GetDialogVarString(context, name, Format("%02d", number), kLongestDefinition);
        if (!line) return context.Fail(Error::ControlDefinitionMissing);
        if (!ParseControl(context, *line, fields.emplace_back())) return false;
    }
    return true;
}

}  // namespace

bool ReadOldDefinition(InterpreterContext& context, std::string_view name, OldDefinition& definition) {
    constexpr int32_t kWhereLastDialogWas = -1;
    if (name.size() > kLongestDialogName) return context.Fail(Error::DialogNameTooLong);
    const auto format = GetDialogVarString(context, name, "Format");
    if (!format) return context.Fail(Error::DialogFormatMissing);
    if (!EqualNoCase<char>(*format, "ZAZAROVA,4.0") && !EqualNoCase<char>(*format, "ZAZAROVA,5.0"))
        return context.Fail(Error::DialogFormatUnsupported);

    const auto x = GetDialogVarInt(context, name, "x"), y = GetDialogVarInt(context, name, "y");
    const auto width = GetDialogVarInt(context, name, "width"), height = GetDialogVarInt(context, name, "height");
    if (!x || !y || !width || !height) return context.Fail(Error::BadDialogGeometry);

    const POINT last = context.Settings.LastDialogPosition;
    definition.Position = {Across(*x == kWhereLastDialogWas ? last.x : *x),
                           Down(*y == kWhereLastDialogWas ? last.y : *y)};
    definition.Size = {Across(*width), GetSystemMetrics(SM_CYCAPTION) + Down(*height)};
    definition.Caption = GetDialogVarString(context, name, "Caption").value_or("");
    return ReadControls(context, name, definition.Fields);
}

POINT InDialogUnits(POINT pixels) {
    return {pixels.x * kUnitsAcross / BaseUnits().cx, pixels.y * kUnitsDown / BaseUnits().cy};
}

}  // namespace zor
