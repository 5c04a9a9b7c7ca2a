// Finding the code of a chosen item in the menu file, which is read afresh for it.
#include "base/file_io.h"
#include "system/menus/menu_file.h"
#include "system/menus/messages.h"

namespace zor {
namespace {

/// From `first` up to the next title, or the end of `text`.
std::string_view CodeFrom(const MenuLine& first, MenuLines& lines, std::string_view text) {
    auto line = lines.Next();
    while (line && !line->IsTitle()) line = lines.Next();
    return {first.Text.data(), line ? line->Text.data() : text.data() + text.size()};
}

std::optional<std::string_view> FindInitialCode(const MenuReporter& reporter, std::string_view text) {
    MenuLines lines(text);
    const auto first = lines.Next();
    if (first && !first->IsTitle()) return CodeFrom(*first, lines, text);
    if (first && MenuPosition().Objection(*first)) reporter.ShowLine(first->Text, Label::MenuInvalid);
    return std::nullopt;
}

/// `index` counts the command items from 0.
std::optional<std::string_view> FindItemCode(const MenuReporter& reporter, std::string_view text, int32_t index) {
    MenuLines lines(text);
    MenuPosition position;
    for (auto line = lines.Next(); line && !position.Objection(*line); line = lines.Next()) {
        const bool beginsItem = !line->IsTitle() && !position.InCode && position.Level != MenuPosition::kBeforeTitles;
        if (beginsItem && index-- == 0) return CodeFrom(*line, lines, text);
        position.Pass(*line);
    }
    reporter.ShowLine(lines.Last(), Label::MenuInvalid);
    return std::nullopt;
}

HGLOBAL BlockForHost(const MenuReporter& reporter, std::string_view code) {
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, code.size() + 1));
    const LockedGlobal<char> data(block.get());
    if (!data) {
        reporter.MenuErrorBox(block ? Label::MenuScanLock : Label::MenuScanMemory);
        return nullptr;
    }
    code.copy(data.get(), code.size());
    DoParseData<char>(reporter.Context, "");
    return block.release();
}

}  // namespace

extern "C" HGLOBAL __cdecl ParseStandardMenu(HGLOBAL handle, HWND owner, uint16_t id, int32_t initialCode,
                                             uint16_t firstId, int32_t, const MenuLoadState* state,
                                             const char* caption) {
    if (!state) return nullptr;
    return AtMenuEntry<HGLOBAL>(handle, nullptr, [&](InterpreterContext& context) -> HGLOBAL {
        const MenuReporter reporter{context, owner, caption};
        const std::string path = PathOf(*state);
        OwnedHandle file = OpenForReading(path);
        if (!file) {
            if (!initialCode) reporter.MenuErrorBox(Label::MenuReopenFailed);
            return nullptr;
        }
        if (LastWriteOf(file.get()) != DosTime{state->FileDate, state->FileTime}) {
            file.reset();  // so that it can be saved again while the box is open
            reporter.MenuErrorBox(Label::MenuChanged);
            return ZOR_MENU_CHANGED;
        }

        const auto text = ReadMenuFile(reporter, file.get(), path, Label::MenuScanMemory, Label::MenuScanFailed);
        file.reset();
        if (!text) return nullptr;
        const auto code = initialCode ? FindInitialCode(reporter, *text) : FindItemCode(reporter, *text, id - firstId);
        return code ? BlockForHost(reporter, *code) : nullptr;
    });
}
static_assert(std::is_same_v<decltype(ParseStandardMenu), ZorParseStandardMenu>);

}  // namespace zor
