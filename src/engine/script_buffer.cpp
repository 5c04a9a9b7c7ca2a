#include "engine/script_buffer.h"

#include <numeric>

#include "engine/script_text.h"

namespace zor {
namespace {

constexpr char kCtrlZ = 26;

std::array<uint8_t, 256> scrambled, unscrambled;

bool EndsLine(char c) {
    return c == '\n' || c == kCtrlZ;
}

/// The label that a line defines, upper-cased; empty when it defines none.
std::string LabelOf(std::string_view line) {
    return line.starts_with(':') ? UpperCased(line.substr(1, line.find_first_of(" \t;") - 1)) : "";
}

}  // namespace

void BuildScrambleTable() {
    static bool done = false;
    if (std::exchange(done, true)) return;

    std::iota(scrambled.begin(), scrambled.end(), 0);
    for (size_t count = scrambled.size(); count > 1; --count)
        std::swap(scrambled[count - 1], scrambled[std::rand() % count]);
    for (size_t byte = 0; byte < scrambled.size(); ++byte) unscrambled[scrambled[byte]] = static_cast<uint8_t>(byte);
}

ScriptBuffer::ScriptBuffer(std::string&& text) {
    Allocate(std::min(text.find('\0'), text.size()) + 1);
    for (size_t at = 0; at < bytes_.size(); ++at)
        bytes_[at] = scrambled[static_cast<uint8_t>(text[at])] ^ static_cast<uint8_t>(at);
    SecureZeroMemory(text.data(), text.size());
}

ScriptBuffer::ScriptBuffer(const ScriptBuffer& source, int32_t begin, int32_t end)
    : base_(source.base_ + begin), isFunctionBody_(true) {
    Allocate(end - begin + 1);
    std::ranges::copy(source.bytes_.subspan(begin, end - begin), bytes_.begin());
    bytes_.back() = scrambled[0] ^ static_cast<uint8_t>(source.base_ + end);
}

void ScriptBuffer::Allocate(size_t size) {
    if (size <= INT32_MAX) block_.reset(GlobalAlloc(GMEM_MOVEABLE, size));
    lock_ = LockedGlobal<uint8_t>(block_.get());
    if (!lock_) throw std::bad_alloc();
    bytes_ = {lock_.get(), size};
}

bool ScriptBuffer::ReplaceHostText(HGLOBAL block) {
    // Only a movable block keeps its handle when it grows. Any other takes what fits, which does no
    // harm: the engine runs its own copy.
    const bool movable = LockedGlobal<uint8_t>(block).get() != block;
    if (movable && GlobalSize(block) < bytes_.size()) GlobalReAlloc(block, bytes_.size(), GMEM_MOVEABLE);
    const LockedGlobal<uint8_t> text(block);
    if (!text) return false;
    std::fill_n(text.get(), text.size(), 0);
    std::copy_n(bytes_.begin(), std::min(bytes_.size(), text.size()), text.get());
    hostBlock_ = block;
    return true;
}

char ScriptBuffer::At(int32_t position) const {
    if (static_cast<size_t>(position) >= bytes_.size()) return 0;
    return static_cast<char>(unscrambled[bytes_[position] ^ static_cast<uint8_t>(base_ + position)]);
}

std::optional<ScriptLine> ScriptBuffer::Measure(int32_t position) const {
    while (IsBlank(At(position))) ++position;
    if (At(position) == 0) return std::nullopt;

    ScriptLine line;
    line.Start = position;
    for (char c; (c = At(position)) != 0 && !EndsLine(c); ++position) line.HasPercent |= c == '%';
    line.Next = At(position) == 0 ? position : position + 1;

    // The blank that stands for the CR of a line end does not make a line too long.
    constexpr auto kLimit = static_cast<int32_t>(kMaxLineLength);
    const int32_t length = position - line.Start;
    line.TooLong = length > kLimit && !(length == kLimit + 1 && At(position - 1) == ' ' && At(position) == '\n');
    line.Length = std::min(length, kLimit);
    return line;
}

ScriptLine* ScriptBuffer::LineAt(int32_t position) {
    if (const auto known = lines_.find(position); known != lines_.end()) return &known->second;
    auto line = Measure(position);
    return line ? &lines_.emplace(position, std::move(*line)).first->second : nullptr;
}

void ScriptBuffer::Read(const ScriptLine& line, LineBuffer& buffer) const {
    auto key = static_cast<uint8_t>(base_ + line.Start);
    char* out = buffer.data();
    for (const uint8_t byte : bytes_.subspan(line.Start, line.Length))
        *out++ = static_cast<char>(unscrambled[byte ^ key++]);
    *out = 0;
}

void ScriptBuffer::IndexLabels() {
    std::multimap<size_t, int32_t> labels;
    bool inDefinition = false;
    LineBuffer text;
    for (auto line = Measure(0); line; line = Measure(line->Next)) {
        Read(*line, text);
        const Directive directive = DirectiveOf(text.data());
        if (OpensDefinition(directive) || ClosesDefinition(directive)) inDefinition = OpensDefinition(directive);
        if (text[0] == ':' && !inDefinition)
            labels.emplace(std::hash<std::string>()(LabelOf(text.data())), line->Start);
    }
    labels_ = std::move(labels);
}

std::optional<int32_t> ScriptBuffer::FindLabel(std::string_view label) {
    if (!labels_) IndexLabels();
    const std::string wanted = UpperCased(label);
    LineBuffer text;
    for (auto [candidate, end] = labels_->equal_range(std::hash<std::string>()(wanted)); candidate != end;
         ++candidate) {
        Read(*LineAt(candidate->second), text);
        if (LabelOf(text.data()) == wanted) return candidate->second;
    }
    return std::nullopt;
}

SourceLocation ScriptBuffer::Locate(int32_t offset, std::string_view file) const {
    const auto restOfLine = [this](int32_t position) {
        std::string text;
        for (char c; (c = At(position)) != 0 && !EndsLine(c) && text.size() < kMaxTextLength; ++position) text += c;
        return text;
    };

    SourceLocation location{std::string(file), 1, 0, -1, {}};
    std::optional<int32_t> linesBeforeFunction;
    for (int32_t position = 0; position < offset; ++position) {
        const char c = At(position);
        if (c == 0) return {location.File, 0, 0, location.RecordKind, {}};
        if (EndsLine(c)) ++location.Line;
        if (c != ';' || At(position + 1) != kLineRecordMark) continue;

        const std::string text = restOfLine(position);
        const auto record = ParseLineRecord(text);
        if (!record) continue;
        location = {std::string(record->File), record->Line, 0, record->Kind, {}};
        if (isFunctionBody_ && !linesBeforeFunction) linesBeforeFunction = record->Line - 1;
        position += static_cast<int32_t>(text.size());
    }
    if (linesBeforeFunction) location.LineInFunction = location.Line - *linesBeforeFunction;
    location.LineText = restOfLine(offset);
    return location;
}

SourceLocation OffsetToFileLine(const InterpreterContext& context, const ScriptPosition& position) {
    if (!position.Buffer || position.Offset < 0) return {context.Run.CurrentScriptFile, 0, 0, -1, {}};
    return position.Buffer->Locate(position.Offset, context.Run.CurrentScriptFile);
}

}  // namespace zor
