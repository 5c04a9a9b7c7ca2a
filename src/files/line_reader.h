// Reads a text file line by line. LF ends a line, and CR is dropped.
#pragma once

#include "base/file_io.h"

namespace zor {

/// What two control characters mean to a LineReader.
struct ControlCharacters {
    bool CtrlZEndsFile = true;
    bool NulIsError = false;
    char NulReplacement = 0;  // without one a NUL is dropped
};

class LineReader {
public:
    enum class Outcome { Line, EndOfFile, PastEnd, ReadFailed, LineTooLong, NulFound };

    /// A line must be shorter than `bufferSize` units. With 0 nothing is read ahead, and the limit is 1280.
    LineReader(HANDLE file, TextEncoding encoding, size_t bufferSize, ControlCharacters controls = {});

    /// `Char` is that of the file's encoding. EndOfFile comes once, and PastEnd from then on.
    template <typename Char>
    Outcome Read(String<Char>& line);

private:
    enum class Progress { Reading, EndSeen, EndReported };

    template <typename Char>
    Char TakeUnit();
    /// The number of bytes that were added.
    std::optional<size_t> Refill();

    HANDLE file_;
    TextEncoding encoding_;
    ControlCharacters controls_;
    size_t lineLimit_;
    std::string buffer_;
    size_t next_ = 0, end_ = 0;
    Progress progress_ = Progress::Reading;
};

}  // namespace zor
