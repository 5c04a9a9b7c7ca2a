/*
 * Reads the small text notations of a dialog definition and converts between dialog units and
 * pixels. Fields are taken off a definition one at a time; font and colour texts are then split at
 * their bars and checked. A malformed font or colour gives an empty result, which the caller has
 * to report.
 */
#include "dialogs/engine/descriptions.h"

#include "base/number_text.h"

namespace zor {
namespace {

constexpr int kUnitsAcross = 4, kUnitsDown = 8;

/// Style numbers add 10000 for strike-out, 1000 for underline and 100 for italic to a tenth of the weight.
void ApplyFontStyle(LOGFONTA& font, uint32_t style) {
    // Works from the largest amount down, and a number equal to an amount stays in the weight.
    // 1140 gives underline, then italic, and leaves 40 for a weight of 400.
    const auto take = [&style](uint32_t amount) {
        const bool present = style > amount;
        if (present) style -= amount;
        return present;
    };
    font.lfStrikeOut = take(10000);
    font.lfUnderline = take(1000);
    font.lfItalic = take(100);
    font.lfWeight = static_cast<LONG>(style * 10);
}

}  // namespace

bool IsDefaultWord(std::wstring_view text) {
    return EqualNoCase(text, kDefaultWord);
}

std::optional<std::wstring> NextDefinitionField(std::wstring_view& rest, FieldSyntax syntax) {
    // An empty field is still a field: ,b gives an empty text, then b, then nothing.
    if (rest.empty()) return std::nullopt;
    std::wstring field;
    bool quoted = false;
    for (rest = TrimLeft(rest); !rest.empty();) {
        const wchar_t c = rest.front();
        rest.remove_prefix(1);
        if (c == ',' && !quoted) break;
        // With Caption or ItemList, "a""b" gives a"b. With Plain the inner quotes close and reopen
        // the quoting, which gives ab.
        if (c == '"' && quoted && syntax != FieldSyntax::Plain && rest.starts_with('"')) {
            field += c;
            rest.remove_prefix(1);
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c != '\t' || (quoted && syntax == FieldSyntax::ItemList)) {
            field += c;
        }
    }
    while (field.size() > 1 && field.back() == ' ') field.pop_back();
    return field;
}

std::vector<std::wstring_view> SplitAt(std::wstring_view text, wchar_t delimiter) {
    std::vector<std::wstring_view> parts;
    while (!text.empty()) {
        parts.push_back(text.substr(0, text.find(delimiter)));
        // The last part has no delimiter after it, so the step is limited to what is left. The
        // parts are views into text, which must outlive them.
        text.remove_prefix(std::min(parts.back().size() + 1, text.size()));
    }
    return parts;
}

OwnedGdi<HFONT> ParseFontDescription(std::wstring_view text, UINT codePage) {
    enum Part { kFace, kSize, kStyle, kCharsetAndPitch, kPartCount };
    constexpr int kSizeStepsPerUnit = 1024;
    const auto parts = SplitAt(text, '|');
    if (parts.size() < kPartCount) return {};
    if (!std::all_of(parts.begin() + kSize, parts.begin() + kPartCount, IsIntegerText<wchar_t>)) return {};

    LOGFONTA font{};
    XStrCopy(font.lfFaceName, ToAnsi(parts[kFace], codePage), LF_FACESIZE);
    // The size counts 1024ths of a vertical unit: with a base height of 16, 8192 becomes 16384 and
    // then 16. A negative lfHeight asks for that character height rather than a cell height.
    font.lfHeight = -std::abs(UnitsToPixels({0, TextToInt(parts[kSize])}).y / kSizeStepsPerUnit);
    ApplyFontStyle(font, TextToInt(parts[kStyle]));
    const int32_t charsetAndPitch = TextToInt(parts[kCharsetAndPitch]);
    font.lfPitchAndFamily = LOBYTE(charsetAndPitch);
    font.lfCharSet = HIBYTE(charsetAndPitch);
    return OwnedGdi<HFONT>(CreateFontIndirectA(&font));
}

std::optional<COLORREF> ParseColorDescription(std::wstring_view text) {
    const auto isLevel = [](std::wstring_view part) {
        // The cast makes negative numbers huge, so one comparison checks the range 0 to 255.
        return !Trim(part).empty() && IsIntegerText(part) && static_cast<uint32_t>(TextToInt(part)) <= MAXBYTE;
    };
    const auto parts = SplitAt(text, '|');
    // SplitAt drops an empty last part, so without the test for a final bar 1|2|3| would pass as
    // three parts.
    if (parts.size() != 3 || text.ends_with('|') || !std::ranges::all_of(parts, isLevel)) return std::nullopt;
    return RGB(TextToInt(parts[0]), TextToInt(parts[1]), TextToInt(parts[2]));
}

std::string DescribeColor(COLORREF color) {
    return color == kNoColor ? "DEFAULT"
                             : Format("%.3d|%.3d|%.3d", GetRValue(color), GetGValue(color), GetBValue(color));
}

POINT UnitsToPixels(POINT units) {
    const LONG base = GetDialogBaseUnits();
    return {MulDiv(units.x, LOWORD(base), kUnitsAcross), MulDiv(units.y, HIWORD(base), kUnitsDown)};
}

POINT PixelsToUnits(POINT pixels) {
    const LONG base = GetDialogBaseUnits();
    // MulDiv rounds, so a trip to units and back can shift a value: with a base width of 8, 3
    // pixels become 2 units, and those are 4 pixels.
    return {MulDiv(pixels.x, kUnitsAcross, LOWORD(base)), MulDiv(pixels.y, kUnitsDown, HIWORD(base))};
}

}  // namespace zor
