#include "interaction/message_box.h"

#include "base/file_io.h"
#include "interaction/event_sound.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

std::string LogBlock(const InterpreterContext& context, Text<char> text, Text<char> caption) {
    char title[kMaxTextLength + 1] = "";
    GetWindowTextA(context.Host.MainWindow, title, sizeof title);
    SYSTEMTIME now;
    GetLocalTime(&now);

    std::string block = Format("%02d/%02d/%02d  %02d:%02d:%02d  %s\r\n\r\n", now.wMonth, now.wDay, now.wYear % 100,
                               now.wHour, now.wMinute, now.wSecond, title);
    for (const Text<char> paragraph : {caption, text})
        block.append(paragraph).append(paragraph.empty() ? "\r\n" : "\r\n\r\n");
    return block + "<HR>\r\n\r\n";
}

void Log(InterpreterContext& context, Text<char> text, Text<char> caption) {
    if (!text.empty()) context.Errors.LastLoggedText = Cut(text, kMaxTextLength);
    if (!caption.empty()) context.Errors.LastLoggedCaption = Cut(caption, kMaxTextLength);

    const std::string& path = context.Settings.LogFilePath;
    if (!path.empty()) AppendToFile(path, LogBlock(context, text, caption));
}

}  // namespace

int MessageBoxOrLog(InterpreterContext& context, HWND owner, Text<char> text, Text<char> caption, UINT style) {
    if (context.Settings.LogMode) {
        Log(context, text, caption);
        return IDCANCEL;
    }
    ForceForeground(context, context.Host.MainWindow);
    const InputAllowed input(context);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

void PlayErrorSound(InterpreterContext& context) {
    if (context.Settings.SoundsEnabled && !context.Settings.LogMode) PlayEventSound(context, "SystemHand");
}

template <typename Char>
int MessageBoxTruncated(HWND owner, Text<Char> text, Text<Char> caption, UINT style) {
    constexpr size_t kLongestText = 20000;
    String<Char> shown(Cut(text, kLongestText));
    if (shown.size() < text.size()) shown.append(3, '.');
    return ForChar<Char>(MessageBoxA, MessageBoxW)(owner, shown.c_str(), caption.c_str(), style);
}
template int MessageBoxTruncated(HWND, Text<char>, Text<char>, UINT);
template int MessageBoxTruncated(HWND, Text<wchar_t>, Text<wchar_t>, UINT);

}  // namespace zor
