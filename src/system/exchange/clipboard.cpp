// Text on the clipboard.
#include "system/exchange/clipboard.h"

#include "engine/builtin.h"
#include "engine/pump.h"
#include "system/exchange/messages.h"

namespace zor {

OpenedClipboard::OpenedClipboard(InterpreterContext& context) {
    constexpr int kAttempts = 30;
    constexpr DWORD kRetryInterval = 1000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        open_ = OpenClipboard(context.Host.MainWindow);
        if (open_) return;
        TimedWait(context, kRetryInterval);
        if (context.Stop.StopFlag) return;
    }
}

OpenedClipboard::~OpenedClipboard() {
    if (open_) CloseClipboard();
}

namespace {

constexpr UINT kNoFormat = 0;

/// Of the given formats, the one that the clipboard lists first: the nearest to what its owner put there.
UINT FirstFormatOf(std::initializer_list<UINT> formats) {
    UINT format = EnumClipboardFormats(kNoFormat);
    while (format != kNoFormat && std::ranges::count(formats, format) == 0) format = EnumClipboardFormats(format);
    return format;
}

/// The wanted format if the clipboard has it, else one of the other character type that can be converted.
UINT AvailableFormatFor(UINT wanted) {
    if (IsClipboardFormatAvailable(wanted)) return wanted;
    return wanted == CF_UNICODETEXT ? FirstFormatOf({CF_TEXT, CF_OEMTEXT}) : FirstFormatOf({CF_UNICODETEXT});
}

UINT CodePageOf(const InterpreterContext& context, UINT narrowFormat) {
    const UINT codePage = context.Settings.ContextCodePage;
    return narrowFormat == CF_OEMTEXT && codePage == CP_ACP ? CP_OEMCP : codePage;
}

/// Another program wrote the data, so it need not be terminated.
template <typename Char>
String<Char> ReadText(UINT format) {
    const LockedGlobal<Char> data(GetClipboardData(format));
    return data ? String<Char>(UpToTerminator(data.get(), data.size())) : String<Char>();
}

/// The clipboard keeps what it has unless there is memory for the new text.
template <typename Char>
bool WriteText(InterpreterContext& context, UINT format, View<Char> text) {
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(Char)));
    if (const LockedGlobal<Char> data(block.get()); data) {
        text.copy(data.get(), text.size());
    } else {
        return context.Fail(Error::ClipboardMemory);
    }
    EmptyClipboard();
    if (!SetClipboardDataEntry(format, block.get())) return context.Fail(Error::ClipboardMemory);
    block.release();
    return true;
}

template <typename Char>
constexpr UINT kFormatOf = kIsWide<Char> ? CF_UNICODETEXT : CF_TEXT;

template <typename Char>
bool DoClipPut(InterpreterContext& context, Text<Char> text) {
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::ClipboardBusy);
    return WriteText(context, kFormatOf<Char>, text);
}

template <typename Char>
bool DoClipAppend(InterpreterContext& context, Text<Char> text) {
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::ClipboardBusy);
    if (CountClipboardFormats() == 0) return WriteText(context, kFormatOf<Char>, text);

    // ANSI text is added to the owner's own format, so that nothing of the old text is lost in a conversion.
    const UINT format = !kIsWide<Char> && IsClipboardFormatAvailable(CF_TEXT)
                            ? FirstFormatOf({CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
                            : AvailableFormatFor(kFormatOf<Char>);
    if (format == kNoFormat) return context.Fail(Error::ClipboardHasNoText);
    if (format == kFormatOf<Char>) return WriteText<Char>(context, format, ReadText<Char>(format).append(text));

    const std::wstring wide = Convert<wchar_t, Char>(text, context.Settings.ContextCodePage);
    if (format == CF_UNICODETEXT) return WriteText<wchar_t>(context, format, ReadText<wchar_t>(format) + wide);
    const UINT codePage = kIsWide<Char> ? CodePageOf(context, format) : CP_OEMCP;
    return WriteText<char>(context, format, ReadText<char>(format) + ToAnsi(wide, codePage));
}

/// The text of the open clipboard, which is not empty, in the format `wanted`.
Value ReadAs(InterpreterContext& context, UINT wanted) {
    const UINT format = wanted == kNoFormat ? kNoFormat : AvailableFormatFor(wanted);
    if (format == kNoFormat) return context.Fail(Error::ClipboardHasNoText);

    Value result(context);
    if (format == CF_UNICODETEXT) {
        const std::wstring text = ReadText<wchar_t>(format);
        wanted == format ? result.SetText(text) : result.SetText(ToAnsi(text, CodePageOf(context, wanted)));
    } else {
        const std::string text = ReadText<char>(format);
        wanted == format ? result.SetText(text) : result.SetText(ToWide(text, CodePageOf(context, format)));
    }
    return result;
}

/// With kNoFormat, the text comes in the character type in which it was put there.
Value GetText(InterpreterContext& context, UINT wanted) {
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::ClipboardBusy);
    if (CountClipboardFormats() > 0)
        return ReadAs(context, wanted == kNoFormat ? FirstFormatOf({CF_TEXT, CF_UNICODETEXT}) : wanted);

    Value empty(context);
    wanted == CF_UNICODETEXT ? empty.SetText(L"") : empty.SetText("");
    return empty;
}

Value DoClipGet(InterpreterContext& context) {
    return GetText(context, kNoFormat);
}

Value DoClipGetEx(InterpreterContext& context, uint32_t format) {
    if (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT)
        return context.Fail(Error::BadClipGetFormat);
    return GetText(context, format);
}

bool DoClipHasFormat(InterpreterContext& context, uint32_t format) {
    const OpenedClipboard clipboard(context);
    if (!clipboard) return context.Fail(Error::ClipboardBusy);
    return IsClipboardFormatAvailable(format);
}

}  // namespace

BUILTIN(ClipAppend, ByUnicode<TWINS(DoClipAppend)>);
BUILTIN(ClipGet, Bind<DoClipGet>);
BUILTIN(ClipGetEx, Bind<DoClipGetEx>);
BUILTIN(ClipHasFormat, Bind<DoClipHasFormat>);
BUILTIN(ClipPut, ByUnicode<TWINS(DoClipPut)>);

}  // namespace zor
