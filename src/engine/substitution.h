// What happens to a line's text before it runs: %name% substitution, and #include as a Call.
#pragma once

#include "engine/script_buffer.h"

namespace zor {

/// Leads from a column of the substituted line back to the line as it is written.
class ColumnMap {
public:
    void Clear() { anchors_.clear(); }
    /// From `substituted` on, the line goes on with the written text from `written` on.
    void Add(size_t substituted, size_t written) { anchors_.emplace_back(substituted, written); }
    size_t Written(size_t substituted) const;

private:
    std::vector<std::pair<size_t, size_t>> anchors_;
};

/// Rewrites the line in place. On failure the error is stored and the line is unchanged.
bool PreprocessLine(InterpreterContext& context, LineBuffer& line, ColumnMap& columns);

}  // namespace zor
