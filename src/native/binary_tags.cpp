// Walking a buffer from block to block, where a block is a start tag, some text and the next end tag.
// The script keeps its place in a text, the tag structure, so nothing in that text can be trusted.
#include "native/binary_buffer.h"
#include "native/byte_pattern.h"

namespace zor {
namespace {

enum class TagState : int32_t { Initialised = 'I', Found = 'F', Replaced = 'R' };

/// What BinaryTagIndex and BinaryTagLen measure.
enum TagMode { kTextOnly, kWholeBlock };

constexpr size_t kHeaderLength = 36;

struct TagStructure {
    int32_t Handle = 0;
    int32_t Offset = 0;  // of the block
    TagState State = TagState::Initialised;
    int32_t TextLength = 0;
    std::string_view StartTag, EndTag;

    size_t FormattedLength() const { return kHeaderLength + StartTag.size() + 1 + EndTag.size() + 1; }
    int64_t TextOffset() const { return int64_t{Offset} + std::ssize(StartTag); }
    int64_t BlockEnd() const { return TextOffset() + TextLength + std::ssize(EndTag); }
    int64_t BlockLength() const { return BlockEnd() - Offset; }
};

std::string FormatBinaryTag(const TagStructure& tag) {
    std::string text =
        Format("%04zX%04X%08X%04X%04zX%04zX%08X", tag.FormattedLength(), tag.Handle - kFirstBinaryHandle, tag.Offset,
               static_cast<int32_t>(tag.State), tag.StartTag.size(), tag.EndTag.size(), tag.TextLength);
    return text.append(tag.StartTag).append(" ").append(tag.EndTag).append(" ");
}

bool ParseBinaryTag(InterpreterContext& context, std::string_view text, TagStructure& tag) {
    constexpr size_t kFieldWidths[] = {4, 4, 8, 4, 4, 4, 8};
    if (text.size() < kHeaderLength) return context.Fail(Error::BadTagStructure);

    std::array<int32_t, std::size(kFieldWidths)> fields;
    std::string_view rest = text;
    for (size_t index = 0; index < fields.size(); ++index) {
        fields[index] = static_cast<int32_t>(TextToIntRadix(rest.substr(0, kFieldWidths[index]), 16).value_or(-1));
        rest.remove_prefix(kFieldWidths[index]);
    }
    const auto [total, slot, offset, stateCode, startLength, endLength, textLength] = fields;
    const auto state = static_cast<TagState>(stateCode);
    const bool valid = std::ranges::min(fields) >= 0 && total == std::ssize(text) && startLength > 0 && endLength > 0 &&
                       startLength + 1 + endLength + 1 == std::ssize(rest) &&
                       (state == TagState::Initialised || state == TagState::Found || state == TagState::Replaced);
    if (!valid) return context.Fail(Error::BadTagStructure);

    tag = {kFirstBinaryHandle + slot,
           offset,
           state,
           textLength,
           rest.substr(0, startLength),
           rest.substr(startLength + 1, endLength)};
    return true;
}

/// The buffer of a structure whose block lies within its data.
BinarySlot* ParseBlock(InterpreterContext& context, std::string_view text, TagStructure& tag) {
    BinarySlot* buffer = ParseBinaryTag(context, text, tag) ? GetBinarySlot(context, tag.Handle) : nullptr;
    if (buffer && tag.BlockEnd() > buffer->Eod) return context.Fail(Error::BadTagStructure);
    return buffer;
}

size_t FindBinaryTag(const BinarySlot& buffer, int64_t from, std::string_view tag) {
    return from > buffer.Eod ? npos : BytePattern(tag, false).Find(buffer.Contents(), static_cast<size_t>(from));
}

std::string DoBinaryTagInit(InterpreterContext& context, int32_t handle, Text<char> startTag, Text<char> endTag) {
    if (!GetBinarySlot(context, handle)) return {};
    if (startTag.empty() || endTag.empty()) return context.Fail(Error::BlankTag);
    return FormatBinaryTag({.Handle = handle, .StartTag = startTag, .EndTag = endTag});
}

std::string DoBinaryTagFind(InterpreterContext& context, Text<char> structure) {
    TagStructure tag;
    const BinarySlot* buffer = ParseBinaryTag(context, structure, tag) ? GetBinarySlot(context, tag.Handle) : nullptr;
    if (!buffer) return {};

    const size_t start =
        FindBinaryTag(*buffer, tag.State == TagState::Found ? tag.BlockEnd() : tag.Offset, tag.StartTag);
    if (start == npos) return {};
    tag.Offset = static_cast<int32_t>(start);
    const size_t end = FindBinaryTag(*buffer, tag.TextOffset(), tag.EndTag);
    if (end == npos) return {};
    tag.TextLength = static_cast<int32_t>(end - tag.TextOffset());
    tag.State = TagState::Found;
    return FormatBinaryTag(tag);
}

/// TABs and line breaks become blanks, except beside a blank, where they vanish.
std::string JoinLines(std::string_view text) {
    std::string joined;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\t' && text[at] != '\r' && text[at] != '\n') {
            joined += text[at];
        } else if (!joined.ends_with(' ') && !text.substr(at + 1).starts_with(' ')) {
            joined += ' ';
        }
    }
    return joined;
}

std::string DoBinaryTagExtr(InterpreterContext& context, Text<char> structure, int32_t flags) {
    constexpr int32_t kJoinLines = 1;
    TagStructure tag;
    const BinarySlot* buffer = ParseBlock(context, structure, tag);
    if (!buffer) return {};
    const std::string_view text = UpToTerminator(buffer->Data + tag.TextOffset(), tag.TextLength);
    try {
        return flags & kJoinLines ? JoinLines(text) : std::string(text);
    } catch (const std::bad_alloc&) {
        return context.Fail(Error::TagMemory);
    }
}

/// A text that does not fit is no error: the block stays, and the walk goes on behind it.
std::string DoBinaryTagRepl(InterpreterContext& context, Text<char> structure, Text<char> text) {
    TagStructure tag;
    BinarySlot* buffer = ParseBlock(context, structure, tag);
    if (!buffer) return {};
    if (tag.State != TagState::Found) return context.Fail(Error::BadTagStructure);

    const std::string_view tail = buffer->Contents().substr(static_cast<size_t>(tag.BlockEnd()));
    const int64_t newEod = buffer->Eod - tag.BlockLength() + std::ssize(text);
    if (newEod <= buffer->Size) {
        const int32_t behind = tag.Offset + static_cast<int32_t>(text.size());
        buffer->Write(behind, tail);
        buffer->Write(tag.Offset, text);
        buffer->Eod = static_cast<int32_t>(newEod);
        tag.Offset = behind;
    } else {
        tag.Offset = static_cast<int32_t>(tag.BlockEnd());
    }
    tag.State = TagState::Replaced;
    tag.TextLength = 0;
    return FormatBinaryTag(tag);
}

bool ParseWithMode(InterpreterContext& context, std::string_view structure, int32_t mode, TagStructure& tag) {
    if (!ParseBinaryTag(context, structure, tag)) return false;
    return mode == kTextOnly || mode == kWholeBlock || context.Fail(Error::BadTagMode);
}

int64_t DoBinaryTagIndex(InterpreterContext& context, Text<char> structure, int32_t mode) {
    TagStructure tag;
    if (!ParseWithMode(context, structure, mode, tag)) return 0;
    return mode == kTextOnly ? tag.TextOffset() : tag.Offset;
}

int64_t DoBinaryTagLen(InterpreterContext& context, Text<char> structure, int32_t mode) {
    TagStructure tag;
    if (!ParseWithMode(context, structure, mode, tag)) return 0;
    return mode == kTextOnly ? tag.TextLength : tag.BlockLength();
}

}  // namespace

BUILTIN(BinaryTagExtr, Quiet(Bind<DoBinaryTagExtr>));
BUILTIN(BinaryTagFind, Quiet(Bind<DoBinaryTagFind>));
BUILTIN(BinaryTagIndex, Quiet(Bind<DoBinaryTagIndex>));
BUILTIN(BinaryTagInit, Quiet(Bind<DoBinaryTagInit>));
BUILTIN(BinaryTagLen, Quiet(Bind<DoBinaryTagLen>));
BUILTIN(BinaryTagRepl, Quiet(Bind<DoBinaryTagRepl>));

}  // namespace zor
