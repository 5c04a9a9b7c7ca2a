// Recoding a buffer's data: between character sets, or through a table in another buffer.
#include "native/binary_buffer.h"

namespace zor {
namespace {

enum class Encoding : uint32_t { Ansi, Oem, Multibyte, Unicode };
enum class CaseChange : uint32_t { None, Upper, Lower };

wchar_t* UnitsOf(char* bytes) {
    return reinterpret_cast<wchar_t*>(bytes);
}

/// `convert(out, room)` is a system conversion, which answers the units of `Char` that it made or needs.
template <typename Char, typename Conversion>
void Recode(InterpreterContext& context, BinarySlot& buffer, Conversion convert) {
    const int units = convert(nullptr, 0);
    if (units == 0) return void(context.Fail(Error::BinaryConvertFailed));
    if (!buffer.Holds(0, int64_t{units} * sizeof(Char))) return void(context.Fail(Error::NoRoomToConvert));

    const auto work = WorkBlock<Char>(context, units, Error::BinaryWorkMemory);
    if (!work) return;
    if (convert(work.get(), units) == 0) return void(context.Fail(Error::BinaryConvertFailed));
    buffer.Assign({reinterpret_cast<const char*>(work.get()), units * sizeof(Char)});
}

void ChangeEncoding(InterpreterContext& context, BinarySlot& buffer, Encoding from, Encoding to, UINT codePage) {
    using enum Encoding;
    if (from == Ansi && to == Oem) {
        CharToOemBuffA(buffer.Data, buffer.Data, buffer.Eod);
    } else if (from == Oem && to == Ansi) {
        OemToCharBuffA(buffer.Data, buffer.Data, buffer.Eod);
    } else if (from != Unicode && to == Unicode) {
        Recode<wchar_t>(context, buffer, [&](wchar_t* out, int room) {
            return MultiByteToWideChar(codePage, 0, buffer.Data, buffer.Eod, out, room);
        });
    } else if (from == Unicode && to != Unicode) {
        Recode<char>(context, buffer, [&](char* out, int room) {
            return WideCharToMultiByte(codePage, 0, UnitsOf(buffer.Data), buffer.Eod / sizeof(wchar_t), out, room,
                                       nullptr, nullptr);
        });
    }
}

void ChangeCase(BinarySlot& buffer, Encoding encoding, bool upper) {
    if (encoding != Encoding::Unicode) return void((upper ? CharUpperBuffA : CharLowerBuffA)(buffer.Data, buffer.Eod));
    const std::wstring_view text(UnitsOf(buffer.Data), buffer.Eod / sizeof(wchar_t));
    (upper ? UpperCased(text) : LowerCased(text)).copy(UnitsOf(buffer.Data), text.size());
}

int32_t DoBinaryConvert(InterpreterContext& context, BinarySlot& buffer, Encoding from, Encoding to, UINT codePage,
                        CaseChange change) {
    if (std::max(from, to) > Encoding::Unicode) return context.Fail(Error::BadConvertType);
    if (change > CaseChange::Lower) return context.Fail(Error::BadConvertFlags);
    if (buffer.Eod == 0) return 0;

    ChangeEncoding(context, buffer, from, to, codePage);
    if (!context.Failed() && change != CaseChange::None) ChangeCase(buffer, to, change == CaseChange::Upper);
    return buffer.Eod;
}

/// Replaces each unit of type `In` by the table's entry of type `Out`.
template <typename In, typename Out>
int32_t Translate(InterpreterContext& context, BinarySlot& buffer, const BinarySlot& table, MessageId wrongTable) {
    constexpr int32_t kTableSize = sizeof(Out) << (8 * sizeof(In));
    if (table.Eod != kTableSize) return context.Fail(wrongTable);
    if (buffer.Eod % sizeof(In) != 0) return context.Fail(Error::XlateOddLength);
    const size_t units = buffer.Eod / sizeof(In);
    if (units > buffer.Size / sizeof(Out)) return context.Fail(Error::NoRoomToXlate);

    const auto work = WorkBlock<Out>(context, units, Error::XlateMemory);
    if (!work) return 0;
    const auto* entries = reinterpret_cast<const Out*>(table.Data);
    const auto* source = reinterpret_cast<const In*>(buffer.Data);
    std::transform(source, source + units, work.get(), [entries](In unit) { return entries[unit]; });
    buffer.Assign({reinterpret_cast<const char*>(work.get()), units * sizeof(Out)});
    return buffer.Eod;
}

int32_t DoBinaryXlate(InterpreterContext& context, BinarySlot& buffer, BinarySlot& table, int32_t mode) {
    enum { kBytesToBytes, kBytesToWords, kWordsToBytes, kWordsToWords };
    if (buffer.Eod == 0) return 0;
    switch (mode) {
        case kBytesToBytes: return Translate<uint8_t, uint8_t>(context, buffer, table, Error::BadXlateTable0);
        case kBytesToWords: return Translate<uint8_t, uint16_t>(context, buffer, table, Error::BadXlateTable1);
        case kWordsToBytes: return Translate<uint16_t, uint8_t>(context, buffer, table, Error::BadXlateTable2);
        case kWordsToWords: return Translate<uint16_t, uint16_t>(context, buffer, table, Error::BadXlateTable3);
        default: return context.Fail(Error::BadXlateMode);
    }
}

}  // namespace

BUILTIN(BinaryConvert, Quiet(Bind<DoBinaryConvert>));
BUILTIN(BinaryXlate, Quiet(Bind<DoBinaryXlate>));

}  // namespace zor
