#include "files/line_reader.h"

#include <cstring>

namespace zor {
namespace {

constexpr size_t kUnbufferedLineLimit = 1280;
/// Reading further ahead gains nothing, so even a huge buffer size costs no more memory than this.
constexpr size_t kLargestRefill = 64 << 10;
constexpr char kEndOfFileMark = 26;

}  // namespace

LineReader::LineReader(HANDLE file, TextEncoding encoding, size_t bufferSize, ControlCharacters controls)
    : file_(file),
      encoding_(encoding),
      controls_(controls),
      lineLimit_(bufferSize ? bufferSize : kUnbufferedLineLimit) {
    const size_t unitSize = encoding == TextEncoding::Ansi ? sizeof(char) : sizeof(wchar_t);
    buffer_.resize(std::clamp(bufferSize, unitSize, kLargestRefill));
}

std::optional<size_t> LineReader::Refill() {
    // Half a unit may be left over.
    std::memmove(buffer_.data(), buffer_.data() + next_, end_ - next_);
    end_ -= std::exchange(next_, 0);
    const auto added = ReadFileBytes(file_, buffer_.data() + end_, buffer_.size() - end_);
    end_ += added.value_or(0);
    return added;
}

template <typename Char>
Char LineReader::TakeUnit() {
    Char unit;
    std::memcpy(&unit, buffer_.data() + next_, sizeof unit);
    next_ += sizeof unit;
    if constexpr (kIsWide<Char>) {
        if (encoding_ == TextEncoding::Utf16BigEndian) return SwapBytes(unit);
    }
    return unit;
}

template <typename Char>
LineReader::Outcome LineReader::Read(String<Char>& line) {
    if (progress_ == Progress::EndReported) return Outcome::PastEnd;

    line.clear();
    while (progress_ == Progress::Reading) {
        if (end_ - next_ < sizeof(Char)) {
            const auto added = Refill();
            if (!added) return Outcome::ReadFailed;
            if (*added == 0) progress_ = Progress::EndSeen;
            continue;
        }
        Char unit = TakeUnit<Char>();
        if (unit == 0 && controls_.NulIsError) return Outcome::NulFound;
        if (unit == 0) unit = controls_.NulReplacement;
        if (unit == '\n') return Outcome::Line;
        if (unit == kEndOfFileMark && controls_.CtrlZEndsFile) {
            progress_ = Progress::EndSeen;
        } else if (unit != '\r' && unit != 0) {
            line += unit;
            if (line.size() >= lineLimit_) return Outcome::LineTooLong;
        }
    }
    if (!line.empty()) return Outcome::Line;
    progress_ = Progress::EndReported;
    return Outcome::EndOfFile;
}

template LineReader::Outcome LineReader::Read(std::string&);
template LineReader::Outcome LineReader::Read(std::wstring&);

}  // namespace zor
