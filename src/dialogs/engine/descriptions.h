// The small notations inside a dialog definition: fields, fonts, colours and dialog units.
#pragma once

#include <optional>
#include <vector>

#include "base/owners.h"
#include "base/text.h"

namespace zor {

/// No colour was chosen.
constexpr COLORREF kNoColor = CLR_INVALID;

/// The word that leaves a field or a setting to the engine.
constexpr wchar_t kDefaultWord[] = L"DEFAULT";
bool IsDefaultWord(std::wstring_view text);

enum class FieldSyntax {
    Plain,
    Caption,   // two quotes inside quotes are one
    ItemList,  // and TABs inside quotes are kept
};

/// Takes the next comma-separated field off `rest`; nothing when that is empty.
std::optional<std::wstring> NextDefinitionField(std::wstring_view& rest, FieldSyntax syntax = FieldSyntax::Plain);

/// The parts between delimiters. An empty last part does not count.
std::vector<std::wstring_view> SplitAt(std::wstring_view text, wchar_t delimiter);

/// "face|size|style|charset-pitch". Empty for a bad description.
OwnedGdi<HFONT> ParseFontDescription(std::wstring_view text, UINT codePage);

/// "red|green|blue".
std::optional<COLORREF> ParseColorDescription(std::wstring_view text);
std::string DescribeColor(COLORREF color);

/// A dialog unit is a quarter of the system font's width, and an eighth of its height.
POINT UnitsToPixels(POINT units);
POINT PixelsToUnits(POINT pixels);

}  // namespace zor
