// The records of SystemParametersInfo as delimited lists, field by field in the order of the record.
#pragma once

#include <forward_list>
#include <tuple>

#include "base/system_limits.h"
#include "library/item_list.h"
#include "system/machine/messages.h"

namespace zor::parameters {

using MouseSettings = std::array<int32_t, 3>;

inline auto Fields(MouseSettings& r) {
    return std::tie(r[0], r[1], r[2]);
}
inline auto Fields(RECT& r) {
    return std::tie(r.left, r.top, r.right, r.bottom);
}
inline auto Fields(LOGFONTA& r) {
    return std::tie(r.lfHeight, r.lfWidth, r.lfEscapement, r.lfOrientation, r.lfWeight, r.lfItalic, r.lfUnderline,
                    r.lfStrikeOut, r.lfCharSet, r.lfOutPrecision, r.lfClipPrecision, r.lfQuality, r.lfPitchAndFamily,
                    r.lfFaceName);
}
inline auto Fields(NONCLIENTMETRICSA& r) {
    return std::tie(r.cbSize, r.iBorderWidth, r.iScrollWidth, r.iScrollHeight, r.iCaptionWidth, r.iCaptionHeight,
                    r.lfCaptionFont, r.iSmCaptionWidth, r.iSmCaptionHeight, r.lfSmCaptionFont, r.iMenuWidth,
                    r.iMenuHeight, r.lfMenuFont, r.lfStatusFont, r.lfMessageFont);
}
inline auto Fields(MINIMIZEDMETRICS& r) {
    return std::tie(r.cbSize, r.iWidth, r.iHorzGap, r.iVertGap, r.iArrange);
}
inline auto Fields(ICONMETRICSA& r) {
    return std::tie(r.cbSize, r.iHorzSpacing, r.iVertSpacing, r.iTitleWrap, r.lfFont);
}
inline auto Fields(FILTERKEYS& r) {
    return std::tie(r.cbSize, r.dwFlags, r.iWaitMSec, r.iDelayMSec, r.iRepeatMSec, r.iBounceMSec);
}
inline auto Fields(TOGGLEKEYS& r) {
    return std::tie(r.cbSize, r.dwFlags);
}
inline auto Fields(MOUSEKEYS& r) {
    return std::tie(r.cbSize, r.dwFlags, r.iMaxSpeed, r.iTimeToMaxSpeed, r.iCtrlSpeed, r.dwReserved1, r.dwReserved2);
}
inline auto Fields(STICKYKEYS& r) {
    return std::tie(r.cbSize, r.dwFlags);
}
inline auto Fields(ACCESSTIMEOUT& r) {
    return std::tie(r.cbSize, r.dwFlags, r.iTimeOutMSec);
}
inline auto Fields(SERIALKEYSA& r) {
    return std::tie(r.cbSize, r.dwFlags, r.lpszActivePort, r.lpszPort, r.iBaudRate, r.iPortState, r.iActive);
}
inline auto Fields(SOUNDSENTRYA& r) {
    return std::tie(r.cbSize, r.dwFlags, r.iFSTextEffect, r.iFSTextEffectMSec, r.iFSTextEffectColorBits,
                    r.iFSGrafEffect, r.iFSGrafEffectMSec, r.iFSGrafEffectColor, r.iWindowsEffect, r.iWindowsEffectMSec,
                    r.lpszWindowsEffectDLL, r.iWindowsEffectOrdinal);
}
inline auto Fields(HIGHCONTRASTA& r) {
    return std::tie(r.cbSize, r.dwFlags, r.lpszDefaultScheme);
}
inline auto Fields(ANIMATIONINFO& r) {
    return std::tie(r.cbSize, r.iMinAnimate);
}

template <typename Record>
constexpr bool kIsPlainNumbers = std::is_same_v<Record, MouseSettings> || std::is_same_v<Record, RECT>;

template <typename Record>
constexpr char kDelimiter = kIsPlainNumbers<Record>            ? ','
                            : std::is_same_v<Record, LOGFONTA> ? '|'
                                                               : '\t';

/// What Windows is told as the record's size.
template <typename Record>
constexpr UINT kSize = kIsPlainNumbers<Record> ? 0 : sizeof(Record);
/// Without the field that Windows Vista added, which older systems refuse.
template <>
inline constexpr UINT kSize<NONCLIENTMETRICSA> = offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA);

template <typename Record>
void SetSizeField(Record& record) {
    if constexpr (requires { record.cbSize; }) record.cbSize = kSize<Record>;
}

constexpr char kNullPointerText[] = "*NULL*";

/// A field, or a whole record, as text.
template <typename Field>
std::string ToText(Field& field) {
    if constexpr (std::is_integral_v<Field>) {
        return IntToText(field);
    } else if constexpr (std::is_pointer_v<Field>) {
        return field ? field : kNullPointerText;
    } else if constexpr (std::is_array_v<Field>) {
        return std::string(UpToTerminator(field, std::size(field)));
    } else {
        std::string list;
        std::apply([&list](auto&... parts) { ((list += ToText(parts) + kDelimiter<Field>), ...); }, Fields(field));
        list.pop_back();
        return list;
    }
}

/// Fills records from lists. It owns the texts that their pointers are given.
class RecordParser {
public:
    explicit RecordParser(InterpreterContext& context) : context_(context) {}

    /// A text that a record points to names a port, a program or a scheme. The system is not given one that
    /// is longer than a path.
    bool HasLongText() const {
        return std::ranges::any_of(texts_, [](const std::string& text) { return !FitsLimit(text, kMaxPath); });
    }

    /// False, with the error stored, when a field is missing, left over or malformed.
    template <typename Record>
    bool Parse(std::string_view list, Record& record) {
        constexpr int32_t kCount = std::tuple_size_v<decltype(Fields(record))>;
        if (CountListFields(list, kDelimiter<Record>) != kCount) return context_.Fail(Error::SysParamFieldCount);
        int32_t number = 0;
        return std::apply(
            [&](auto&... fields) { return (ParseField(list, kDelimiter<Record>, ++number, fields) && ...); },
            Fields(record));
    }

private:
    template <typename Field>
    bool ParseField(std::string_view list, char delimiter, int32_t number, Field& field) {
        const std::string_view text = GetListField(list, delimiter, number).value_or("");
        if constexpr (std::is_integral_v<Field>) {
            const bool isSize = delimiter == '\t' && number == 1;  // which the script has no say in
            if (!isSize) field = static_cast<Field>(GetListFieldInt(context_, list, delimiter, number));
        } else if constexpr (std::is_pointer_v<Field>) {
            field = EqualNoCase(text, kNullPointerText) ? nullptr : texts_.emplace_front(text).data();
        } else if constexpr (std::is_array_v<Field>) {
            XStrCopy(field, text, std::size(field));
        } else {
            Parse(text, field);
        }
        return !context_.Failed();
    }

    InterpreterContext& context_;
    std::forward_list<std::string> texts_;
};

}  // namespace zor::parameters
