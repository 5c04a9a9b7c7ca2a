// Bytes as pairs of hexadecimal digits.
#pragma once

#include <optional>
#include <string>

namespace zor {

/// Two upper-case digits for each byte.
std::string BytesToHex(std::string_view bytes);

/// The bytes that pairs of digits of either case spell; any of `spacers` may stand between the pairs.
std::optional<std::string> HexToBytes(std::string_view text, std::string_view spacers = {});

}  // namespace zor
