// The names of the VARIANT types that an extender can be asked to make.
#include "base/platform.h"
#include "base/text.h"
#include "engine/records.h"

namespace zor {

/// The type's number, or -1. `flags` says whether a script gives such a value as an integer or as a text.
extern "C" int32_t __cdecl MyVariantStrToNum(const char* name, uint32_t* flags) {
    static constexpr struct {
        std::string_view Name;
        VARTYPE Type;
        ValueFlags GivenAs;
    } kTypes[] = {
        {"I1", VT_I1, kInteger},      {"I2", VT_I2, kInteger},
        {"I4", VT_I4, kInteger},      {"UI1", VT_UI1, kInteger},
        {"UI2", VT_UI2, kInteger},    {"UI4", VT_UI4, kInteger},
        {"BOOL", VT_BOOL, kInteger},  {"CY", VT_CY, kAnsiText},
        {"DATE", VT_DATE, kAnsiText}, {"DECIMAL", VT_DECIMAL, kAnsiText},
        {"NULL", VT_NULL, kAnsiText},
    };
    constexpr std::string_view kPrefix = "VT_";

    InitPlatform();
    std::string_view wanted = Text<char>(name);
    if (StartsWithNoCase(wanted, kPrefix)) wanted.remove_prefix(kPrefix.size());
    const auto row = std::ranges::find_if(kTypes, [&](const auto& each) { return EqualNoCase(wanted, each.Name); });
    const bool known = row != std::end(kTypes);
    if (flags) *flags = known ? uint32_t{row->GivenAs} : 0;
    return known ? row->Type : -1;
}

}  // namespace zor
