/*
 * Fills a Dialog record from the script variables whose names begin with the dialog's name. One
 * reader object serves one call: it takes the dialog's own properties first, then the numbered
 * control definitions, and at last sorts the controls. The first failure is reported and ends the
 * reading with false. The record is written along the way, so after a failure it keeps what was
 * read before.
 */
#include "dialogs/engine/definition.h"

#include "dialogs/definition_variables.h"
#include "dialogs/engine/control_variables.h"

namespace zor {
namespace {

constexpr int32_t kMostControls = 200;
constexpr int32_t kCentered = -1;

class DefinitionReader {
public:
    DefinitionReader(Dialog& dialog, std::string_view name) : dialog_(dialog), context_(dialog.Context), name_(name) {}

    bool Read() {
        ReadPosition();
        if (!ReadSize()) return false;
        const auto count = Integer("NumControls");
        if (!count) return Fail(Error::ControlCountMissing, "NumControls", L"<NOT FOUND>");
        dialog_.Caption = Variable("Caption").value_or(std::wstring()).substr(0, kLongestDialogCaption);
        dialog_.Procedure = GetDialogVarString(context_, name_, "Procedure", kMaxNameLength).value_or("");
        // The chain stops at the first step that gives false, so later steps add no second error.
        // A count above the limit is cut silently: 250 reads controls 1 to 200.
        return ReadFont() && ReadTextColor() && ReadBackground() && ReadControls(std::min(*count, kMostControls));
    }

private:
    std::optional<int32_t> Integer(const char* suffix) { return GetDialogVarInt(context_, name_, suffix); }

    // The error state is cleared after the lookup, so a missing variable shows only as an empty
    // optional, and the caller picks a default or reports its own error.
    std::optional<std::wstring> Variable(const std::string& suffix) {
        auto text = GetVarText(context_, name_ + suffix);
        context_.ClearError();
        if (text && text->size() > kMaxTextLength) text->resize(kMaxTextLength);
        return text;
    }

    // For the name dlg and the suffix Font the subject begins with dlgFont=, followed by the value
    // in backquotes. The result converts to false, so callers return it directly.
    bool Fail(MessageId error, const std::string& suffix, std::wstring_view value) {
        return ReportDialogError(context_, error, name_ + suffix + "=`" + ScriptText(context_, value) + "`");
    }

    void ReadPosition() {
        POINT units{Integer("x").value_or(kCentered), Integer("y").value_or(kCentered)};
        // Each axis is settled on its own. The last position may itself be -1, and the dialog is
        // then still centred on that axis.
        if (units.x == kCentered) units.x = context_.Settings.LastDialogPosition.x;
        if (units.y == kCentered) units.y = context_.Settings.LastDialogPosition.y;
        const POINT pixels = UnitsToPixels(units);
        // -1 is a mark and not a distance, so it must bypass the conversion: with a base width of
        // 8 it would come out as -2 and no longer equal kCentered.
        dialog_.Position = {units.x == kCentered ? kCentered : pixels.x, units.y == kCentered ? kCentered : pixels.y};
    }

    bool ReadSize() {
        const auto width = Integer("Width"), height = Integer("Height");
        for (const auto& [label, units] : {std::pair("Width=", width), std::pair("Height=", height)}) {
            // A missing value counts as -1 and fails like a negative one, while zero passes. After
            // the loop both optionals hold a value, as the conversion below requires.
            if (units.value_or(-1) < 0)
                return ReportDialogError(context_, Error::BadDialogGeometry,
                                         name_ + label + (units ? IntToText(*units) : ""));
        }
        dialog_.Size = UnitsToPixels({*width, *height});
        return true;
    }

    bool ReadFont() {
        const std::wstring text = Variable("Font").value_or(std::wstring());
        if (text.empty() || IsDefaultWord(text)) return true;
        dialog_.Font = ParseFontDescription(text, DialogCodePage(context_));
        return dialog_.Font || Fail(Error::BadDialogFont, "Font", text);
    }

    bool ReadTextColor() {
        const std::wstring text = Variable("TextColor").value_or(kDefaultWord);
        if (IsDefaultWord(text)) return true;
        dialog_.TextColor = ParseColorDescription(text).value_or(kNoColor);
        return dialog_.TextColor != kNoColor || Fail(Error::BadDialogTextColor, "TextColor", text);
    }

    /// A colour, an image, or both: the colour then stands in for an image that cannot be loaded.
    bool ReadBackground() {
        const std::wstring text = Variable("Background").value_or(std::wstring());
        DialogBackground& background = dialog_.Background;
        std::wstring_view rest = text;
        bool hasColor = false, hasImage = false;
        // Braces evaluate from left to right, so the first field leaves rest before the second;
        // text after two fields is ignored. In 255|0|0,logo.bmp the bars mark the first field as
        // the colour, and the second is the image.
        for (const auto& field : {NextDefinitionField(rest), NextDefinitionField(rest)}) {
            if (!field || IsDefaultWord(*field)) continue;
            const bool isColor = field->find('|') != npos;
            if (std::exchange(isColor ? hasColor : hasImage, true))
                return ReportDialogError(context_, Error::TooManyBackgrounds);
            if (!isColor) {
                background.Image = DialogImage::Load(ScriptText(context_, *field));
                continue;
            }
            const auto color = ParseColorDescription(*field);
            if (!color) return Fail(Error::BadDialogBackColor, "Background", text);
            background.Brush.reset(CreateSolidBrush(*color));
            background.Description = ScriptText(context_, *field);
        }
        if (background.Image) background.Description = background.Image.Name();
        // An image that fails to load is an error only when no colour was given. With neither
        // field the default background stays.
        return background.Image || hasColor || !hasImage || Fail(Error::BadDialogImage, "Background", text);
    }

    bool ReadControls(int32_t count) {
        if (count < 0) return ReportDialogError(context_, Error::OutOfVariables);
        for (int32_t number = 1; number <= count; ++number) {
            const std::string suffix = Format("%3.3d", number);
            const auto definition = Variable(suffix);
            if (!definition) return Fail(Error::ControlDefinitionMissing, suffix, L"<NOT FOUND>");

            Control control;
            control.Owner = &dialog_;
            control.Number = number;
            const MessageId fault = ParseControlDefinition(control, *definition);
            if (fault == Error::TooFewControlFields) return ReportDialogError(context_, fault, suffix);
            if (fault != Error::None) return Fail(fault, suffix, *definition);
            dialog_.Controls.push_back(std::move(control));
        }
        // Must follow the last push_back, because a control's window id comes from its place in
        // the vector.
        ArrangeInTabOrder(dialog_.Controls);
        return true;
    }

    Dialog& dialog_;
    InterpreterContext& context_;
    const std::string name_;
};

}  // namespace

bool ReadDialogDefinition(Dialog& dialog, std::string_view name) {
    return DefinitionReader(dialog, name).Read();
}

}  // namespace zor
