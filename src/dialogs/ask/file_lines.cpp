#include "dialogs/ask/file_lines.h"

#include "base/file_io.h"

namespace zor {
namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF, kSwappedMark = 0xFFFE;

size_t LongestLine(const InterpreterContext& context, HANDLE file) {
    constexpr int32_t kRoomForLineEnd = 3;
    constexpr DWORD kSmallestBuffer = 4096, kLargestBuffer = 32768;
    const int32_t chosen = context.Settings.ReadBufferSize;
    if (chosen > kRoomForLineEnd) return chosen - kRoomForLineEnd;
    return std::clamp(GetFileSize(file, nullptr), kSmallestBuffer, kLargestBuffer) - kRoomForLineEnd;
}

/// Splits the rest of a file at line feeds, keeping at most `limit` units of a line and no carriage return. False when
/// a read fails before the end of the file.
template <typename Unit, typename Take>
bool SplitLines(HANDLE file, uint64_t limit, bool swapBytes, Take take) {
    std::vector<Unit> piece(0x8000);
    String<Unit> line;
    for (;;) {
        const auto bytes = ReadFileBytes(file, piece.data(), piece.size() * sizeof(Unit));
        if (!bytes) return false;
        if (*bytes == 0) break;
        for (Unit unit : std::span(piece).first(*bytes / sizeof(Unit))) {
            if (swapBytes) unit = static_cast<Unit>(MAKEWORD(HIBYTE(unit), LOBYTE(unit)));
            if (unit == '\n') {
                take(View<Unit>(line));
                line.clear();
            } else if (unit != '\r' && line.size() < limit) {
                line += unit;
            }
        }
    }
    if (!line.empty()) take(View<Unit>(line));
    return true;
}

/// The byte-order mark that the file begins with, which is passed over; else 0.
wchar_t TakeByteOrderMark(HANDLE file) {
    wchar_t mark = 0;
    DWORD bytes = 0;
    ReadFile(file, &mark, sizeof mark, &bytes, nullptr);
    if (mark == kByteOrderMark || mark == kSwappedMark) return mark;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return 0;
}

}  // namespace

template <typename Char>
bool ForEachFileLine(const InterpreterContext& context, Text<Char> path, const std::function<void(Text<Char>)>& take) {
    if (!FitsFileFunctions<Char>(path)) return false;
    const OwnedHandle file(ForChar<Char>(CreateFileA, CreateFileW)(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;

    const size_t longest = LongestLine(context, file.get());
    const auto convert = [&](auto line) {
        take(String<Char>(Cut<Char>(Convert<Char>(line, context.Settings.ContextCodePage), longest)));
    };
    if (const wchar_t mark = kIsWide<Char> ? TakeByteOrderMark(file.get()) : 0)
        return SplitLines<wchar_t>(file.get(), longest, mark == kSwappedMark, convert);
    // A line is cut after its conversion, so that no character is split.
    constexpr uint64_t kMostBytesInCharacter = 4;
    return SplitLines<char>(file.get(), longest * kMostBytesInCharacter, false, convert);
}
template bool ForEachFileLine(const InterpreterContext&, Text<char>, const std::function<void(Text<char>)>&);
template bool ForEachFileLine(const InterpreterContext&, Text<wchar_t>, const std::function<void(Text<wchar_t>)>&);

}  // namespace zor
