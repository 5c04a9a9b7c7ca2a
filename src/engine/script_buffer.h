// A script's text while it runs. It is kept scrambled, and only one line at a time is ever plain.
// What is learnt about its lines and labels is kept beside it as numbers.
#pragma once

#include <unordered_map>

#include "engine/context.h"

namespace zor {

/// Draws the permutation that scrambles all scripts of this process, once.
void BuildScrambleTable();

struct ScriptLine {
    int32_t Start = 0;   // the offset of its first character that is not blank
    int32_t Length = 0;  // at most kMaxLineLength
    int32_t Next = 0;    // where reading goes on
    bool TooLong = false;
    bool HasPercent = false;
    bool HasRun = false;
    LexemeCache Tokens;
    ScriptLine* Following = nullptr;  // the line read from Next, once known
};

using LineBuffer = std::array<char, kMaxTextLength + 1>;

/// Where an offset lies in the files that a script was put together from.
struct SourceLocation {
    std::string File;
    int32_t Line = 0;  // 0 when the offset lies beyond the text
    int32_t LineInFunction = 0;
    int32_t RecordKind = -1;  // -1 in a text without line records
    std::string LineText;
};

class ScriptBuffer {
public:
    /// Takes a prepared text, up to its first zero byte, and wipes the plain copy.
    explicit ScriptBuffer(std::string&& text);
    /// A function's body: the range [begin, end) of the text that defines it.
    ScriptBuffer(const ScriptBuffer& source, int32_t begin, int32_t end);

    /// The memory handle by which the host knows this text.
    HGLOBAL Handle() const { return hostBlock_ ? hostBlock_ : block_.get(); }
    /// Replaces the plain text in the host's own block by the scrambled one.
    bool ReplaceHostText(HGLOBAL block);

    /// The offset of a function's body in the text that defined it; 0 for any other text.
    int32_t Base() const { return base_; }

    /// The line that reading from `position` gives; null at the end of the text.
    ScriptLine* LineAt(int32_t position);
    ScriptLine* LineAfter(ScriptLine& line, int32_t position) {
        if (position != line.Next) return LineAt(position);
        return line.Following ? line.Following : line.Following = LineAt(position);
    }

    /// Unscrambles a line, and terminates it.
    void Read(const ScriptLine& line, LineBuffer& buffer) const;

    /// The start of the first line with this label, outside function definitions.
    std::optional<int32_t> FindLabel(std::string_view label);

    /// `file` is the answer where the text names none.
    SourceLocation Locate(int32_t offset, std::string_view file) const;

private:
    void Allocate(size_t size);
    char At(int32_t position) const;
    std::optional<ScriptLine> Measure(int32_t position) const;
    void IndexLabels();

    OwnedGlobal block_;
    LockedGlobal<uint8_t> lock_;
    std::span<uint8_t> bytes_;  // ends with the scrambled terminator
    HGLOBAL hostBlock_ = nullptr;
    int32_t base_ = 0;
    bool isFunctionBody_ = false;

    std::unordered_map<int32_t, ScriptLine> lines_;
    std::optional<std::multimap<size_t, int32_t>> labels_;  // by hash, in the order of the text
};

/// The file and line of a position; the current script file and line 0 when it names none.
SourceLocation OffsetToFileLine(const InterpreterContext& context, const ScriptPosition& position);

}  // namespace zor
