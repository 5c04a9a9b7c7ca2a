// Looking for a run of bytes. Without regard to case, each byte counts as a character of its own.
#pragma once

#include "base/text.h"

namespace zor {

class BytePattern {
public:
    /// The bytes must outlive the pattern.
    BytePattern(std::string_view bytes, bool exact) : bytes_(bytes), exact_(exact) {}

    size_t size() const { return bytes_.size(); }

    /// The first match from `from` on, or npos.
    size_t Find(std::string_view data, size_t from = 0) const {
        if (exact_) return data.find(bytes_, from);
        for (size_t at = from; at <= data.size() && size() <= data.size() - at; ++at) {
            if (StandsAt(data.data() + at)) return at;
        }
        return npos;
    }

    /// The last match, or npos.
    size_t FindLast(std::string_view data) const {
        if (size() > data.size()) return npos;
        for (size_t at = data.size() - size() + 1; at-- > 0;) {
            if (StandsAt(data.data() + at)) return at;
        }
        return npos;
    }

private:
    bool StandsAt(const char* data) const {
        return std::equal(bytes_.begin(), bytes_.end(), data,
                          [this](char a, char b) { return exact_ ? a == b : ToUpper(a) == ToUpper(b); });
    }

    std::string_view bytes_;
    bool exact_;
};

}  // namespace zor
