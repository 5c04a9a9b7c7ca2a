/*
 * Turns the frames of the structure stack into text rows, one row for each frame.
 * BuildStructureStackText walks the stack by index, and DescribeStructFrame finds the frame's
 * source line and either joins the fields with TABs or passes them on to be set in columns. The
 * context is only read.
 */
#include "engine/traceback.h"

#include "engine/script_buffer.h"

namespace zor {
namespace {

// The gosub test comes before the tag, so it wins whatever the tag says. ReEntry indexes four
// names and must lie in 0 to 3; tags without a case index the keyword table, so their order must
// match it.
const char* FrameName(const StructFrame& frame) {
    constexpr const char* kCallSiteNames[] = {"<udf>", "<dlg_callback>", "<err_handler>", "<com_event>"};
    if (frame.IsGosub()) return "gosub";
    switch (frame.Tag) {
        case FrameTag::Then: return "if";
        case FrameTag::Else: return "else";
        case FrameTag::Function: return kCallSiteNames[frame.ReEntry];
        default: return BuiltinKeywords()[static_cast<size_t>(frame.Tag)].Name;
    }
}

}  // namespace

std::string FormatTracebackColumns(size_t number, Text<char> kind, Text<char> lineNumber, std::string_view lineText,
                                   std::string_view file) {
    constexpr size_t kLineColumn = 32, kFileColumn = 20;
    constexpr std::string_view kEllipsis = "...";
    std::string line(lineText);
    // A line of 40 characters keeps at most 29 and gains the three dots, which fills the 32 of the
    // column.
    if (line.size() > kLineColumn) line = std::string(Cut(lineText, kLineColumn - kEllipsis.size())).append(kEllipsis);
    return Format("%3d %-14s %6s %-32s ", static_cast<int>(number), kind.c_str(), lineNumber.c_str(), line.c_str())
        .append(Cut(file.substr(LastPathDelim(file) + 1), kFileColumn));
}

std::string DescribeStructFrame(const InterpreterContext& context, size_t index, FrameFormat format) {
    constexpr size_t kLongestLine = 255;
    const StructFrame& frame = context.Run.Structures.Frames()[index];
    // Only a frame with a buffer can be looked up.
    const SourceLocation location = frame.Line.Buffer ? OffsetToFileLine(context, frame.Line) : SourceLocation{};
    const std::string line(Cut<char>(location.LineText, kLongestLine));
    if (format == FrameFormat::Columns)
        return FormatTracebackColumns(index + 1, FrameName(frame), IntToText(location.Line), line, location.File);
    return Format("%d\t%s\t%d\t%s\t%s", static_cast<int>(index + 1), FrameName(frame), location.Line, line.c_str(),
                  location.File.c_str());
}

std::string BuildStructureStackText(const InterpreterContext& context, FrameFormat format, std::string_view separator) {
    std::string text;
    for (size_t index = 0; index < context.Run.Structures.Depth(); ++index) {
        text.append(index > 0 ? separator : "").append(DescribeStructFrame(context, index, format));
    }
    return text;
}

}  // namespace zor
