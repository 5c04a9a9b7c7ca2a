#include "base/system_limits.h"

#include <climits>

namespace zor {

size_t SystemLength(std::string_view text) {
    // No text of a script comes near 2 GB, the most that the conversion counts.
    const auto bytes = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
    return bytes == 0 ? 0 : static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, nullptr, 0));
}

bool FitsLimit(std::string_view text, size_t limit) {
    // No character of any code page has fewer bytes than UTF-16 units, so a short text needs no conversion.
    if (text.size() <= limit) return true;
    return text.size() <= kMaxAnsiBytes && SystemLength(text) <= limit;
}

}  // namespace zor
