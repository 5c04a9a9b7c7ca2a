// The sixteen kinds of control: what a definition may say about each, and which window it becomes.
#pragma once

#include <optional>

#include "base/text.h"

namespace zor {

enum class ControlType {
    StaticText,
    EditBox,
    RadioButton,
    CheckBox,
    VaryText,
    FileListBox,
    PushButton,
    ItemBox,
    PictureButton,
    Picture,
    DropListBox,
    MultiLineBox,
    GroupBox,
    Calendar,
    Spinner,
    ComControl,
};

/// The optional fields of a definition.
enum ControlAttribute : uint32_t {
    kTakesText = 0x1,
    kTakesImage = 0x2,
    kTakesVariable = 0x4,
    kTakesValue = 0x8,
    kTakesFont = 0x10,
    kTakesTextColor = 0x20,
    kTakesBackColor = 0x40,
    kTakesLicenceKey = 0x80,
};

/// The bits of a definition's style field.
enum ControlStyle : uint32_t {
    kStyleInvisible = 0x1,
    kStyleDisabled = 0x2,
    kStyleListOnly = 0x4,
    kStyleReadOnly = 0x8,
    kStylePassword = 0x10,
    kStyleDefaultButton = 0x20,
    kStyleDigitsOnly = 0x40,
    kStyleFlat = 0x80,
    kStyleExactHeight = 0x100,
    kStyleCentered = 0x200,
    kStyleRightAligned = 0x400,
    kStyleCaretAtStart = 0x800,
    kStyleCaretAtEnd = 0x1000,
};

struct ControlClass {
    const wchar_t* Name;
    uint32_t Attributes;
    uint32_t Styles;  // the bits that mean something
    const char* WindowClass;
    DWORD WindowStyle;
    DWORD ExtendedStyle;
};

const ControlClass& ClassOf(ControlType type);

/// Nothing for a name, of any case, that is no type's.
std::optional<ControlType> ControlTypeFromName(std::wstring_view name);

/// The window styles that stand for those of the style bits which mean something for the type.
DWORD ControlStyleToWindowStyle(ControlType type, uint32_t style);

}  // namespace zor
