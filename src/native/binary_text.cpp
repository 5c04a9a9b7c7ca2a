// Texts and hexadecimal dumps in a buffer.
#include "native/binary_buffer.h"
#include "native/hex.h"

namespace zor {
namespace {

void SwapByteOrder(std::wstring& text) {
    for (wchar_t& unit : text) unit = static_cast<wchar_t>(unit << 8 | unit >> 8);
}

size_t DoBinaryPokeStr(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<char> text) {
    if (!buffer.Write(offset, text)) return context.Fail(Error::PokeTextBeyondBuffer);
    return text.size();
}

size_t DoBinaryPokeStrW(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<wchar_t> text,
                        std::optional<bool> bigEndian) {
    std::wstring units = text.str();
    if (bigEndian.value_or(false)) SwapByteOrder(units);
    const std::string_view bytes(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t));
    if (!buffer.Write(offset, bytes)) return context.Fail(Error::PokeTextBeyondBuffer);
    return bytes.size();
}

/// At most `most` bytes of the data from `offset` on.
std::string_view PeekBytes(InterpreterContext& context, const BinarySlot& buffer, int32_t offset, int32_t most) {
    if (offset == buffer.Eod && most == 0) return {};
    if (most < 0 || !buffer.Holds(offset, 1)) return context.Fail(Error::PeekTextBeyondBuffer);
    return buffer.Contents().substr(std::min(offset, buffer.Eod), most);
}

std::string_view DoBinaryPeekStr(InterpreterContext& context, BinarySlot& buffer, int32_t offset, int32_t most) {
    const std::string_view bytes = PeekBytes(context, buffer, offset, most);
    return bytes.substr(0, bytes.find('\0'));
}

std::wstring DoBinaryPeekStrW(InterpreterContext& context, BinarySlot& buffer, int32_t offset, int32_t most,
                              std::optional<bool> bigEndian) {
    const std::string_view bytes = PeekBytes(context, buffer, offset, most);
    if (context.Failed()) return {};
    if (most % sizeof(wchar_t) != 0) return context.Fail(Error::OddPeekSize);
    if (bytes.size() % sizeof(wchar_t) != 0) return context.Fail(Error::OddTextInBuffer);

    std::wstring text;
    for (size_t at = 0; at < bytes.size() && (bytes[at] || bytes[at + 1]); at += sizeof(wchar_t)) {
        text += static_cast<wchar_t>(MAKEWORD(bytes[at], bytes[at + 1]));
    }
    if (bigEndian.value_or(false)) SwapByteOrder(text);
    return text;
}

std::string DoBinaryPeekHex(InterpreterContext& context, BinarySlot& buffer, int32_t offset, int32_t count) {
    if (offset < 0) return context.Fail(Error::BadBinaryOffset);
    if (offset >= buffer.Eod) return context.Fail(Error::OffsetBeyondEod);
    if (count < 0) return context.Fail(Error::BadBinaryCount);
    if (count > buffer.Eod - offset) return context.Fail(Error::CountBeyondEod);
    return BytesToHex(buffer.Contents().substr(offset, count));
}

int32_t DoBinaryPokeHex(InterpreterContext& context, BinarySlot& buffer, int32_t offset, Text<char> text) {
    constexpr std::string_view kSpacers = " \r\n";
    if (offset < 0) return context.Fail(Error::BadBinaryOffset);
    if (offset >= buffer.Size) return context.Fail(Error::OffsetBeyondBuffer);

    const auto digits = std::ranges::count_if(text, [&](char c) { return kSpacers.find(c) == npos; });
    if (digits % 2 != 0) return context.Fail(Error::BadHexToPoke);
    const auto count = static_cast<int32_t>(digits / 2);
    if (!buffer.Holds(offset, count)) return context.Fail(Error::NoRoomForHex);
    buffer.RaiseEod(offset + count);

    const auto bytes = HexToBytes(text, kSpacers);
    if (!bytes) return context.Fail(Error::BadHexToPoke);
    buffer.Write(offset, *bytes);
    return count;
}

}  // namespace

BUILTIN(BinaryPeekHex, Quiet(Bind<DoBinaryPeekHex>));
BUILTIN(BinaryPeekStr, Quiet(Bind<DoBinaryPeekStr>));
BUILTIN(BinaryPeekStrW, Quiet(Bind<DoBinaryPeekStrW>));
BUILTIN(BinaryPokeHex, Quiet(Bind<DoBinaryPokeHex>));
BUILTIN(BinaryPokeStr, Quiet(Bind<DoBinaryPokeStr>));
BUILTIN(BinaryPokeStrW, Quiet(Bind<DoBinaryPokeStrW>));

}  // namespace zor
