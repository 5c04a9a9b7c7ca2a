#include "native/hex.h"

#include "base/number_text.h"

namespace zor {

std::string BytesToHex(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::optional<std::string> HexToBytes(std::string_view text, std::string_view spacers) {
    std::string bytes;
    for (size_t at = text.find_first_not_of(spacers); at != npos; at = text.find_first_not_of(spacers, at + 2)) {
        const auto byte = at + 1 < text.size() ? TextToIntRadix(text.substr(at, 2), 16) : std::nullopt;
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

}  // namespace zor
