// Lists of windows, in Z order.
#include "engine/builtin.h"
#include "system/windows/enumeration.h"
#include "system/windows/lookup.h"
#include "system/windows/messages.h"

namespace zor {
namespace {

/// Titles and ids are separated by TABs, whatever the file list delimiter is; pairs use "|" throughout.
enum class ListForm { Titles, Ids, Pairs };

template <typename Char>
class WindowList {
public:
    explicit WindowList(ListForm form) : form_(form) {}

    void Add(HWND window, View<Char> title) {
        if (form_ != ListForm::Ids) Append(title);
        if (form_ != ListForm::Titles) Append(Convert<Char, char>(MakeWinId(window)));
    }

    String<Char> Finish() {
        if (!text_.empty()) text_.pop_back();
        return std::move(text_);
    }

private:
    void Append(View<Char> item) { text_.append(item).push_back(form_ == ListForm::Pairs ? '|' : '\t'); }

    const ListForm form_;
    String<Char> text_;
};

/// Lists the windows that have a title.
template <typename Char>
struct TitledWindows : WindowList<Char> {
    using WindowList<Char>::WindowList;
    View<Char> Pattern;
    bool Multiple = true;
    bool Hidden = true;

    bool operator()(HWND window) {
        if (!Hidden && !IsWindowVisible(window)) return true;
        const String<Char> title = WindowTitle<Char>(window);
        if (IsDosHelperTitle<Char>(title) || !MatchPartialTitle<Char>(title, Pattern)) return true;
        this->Add(window, title);
        return Multiple;
    }
};

enum ProcessWindowFlags : uint32_t {
    kUntitledToo = 1,
    kHiddenToo = 2,
    kDisabledToo = 4,
    kDosHelperToo = 8,
    kAllWindows = kUntitledToo | kHiddenToo | kDisabledToo | kDosHelperToo,
};

template <typename Char>
struct ProcessWindows : WindowList<Char> {
    using WindowList<Char>::WindowList;
    DWORD Process = 0;
    uint32_t Flags = 0;

    bool operator()(HWND window) {
        if (ProcessOfWindow(window) != Process) return true;
        const String<Char> title = WindowTitle<Char>(window);
        uint32_t needed = 0;
        if (title.empty()) needed |= kUntitledToo;
        if (!IsWindowVisible(window)) needed |= kHiddenToo;
        if (!IsWindowEnabled(window)) needed |= kDisabledToo;
        if (IsDosHelperTitle<Char>(title)) needed |= kDosHelperToo;
        if ((needed & ~Flags) == 0) this->Add(window, title);
        return true;
    }
};

}  // namespace

extern "C" BOOL CALLBACK WinEnumItem(HWND window, LPARAM context) {
    return VisitWindow<TitledWindows<char>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumItemW(HWND window, LPARAM context) {
    return VisitWindow<TitledWindows<wchar_t>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumItemAndId(HWND window, LPARAM context) {
    return WinEnumItem(window, context);
}
extern "C" BOOL CALLBACK WinEnumItemAndIdW(HWND window, LPARAM context) {
    return WinEnumItemW(window, context);
}
extern "C" BOOL CALLBACK WinEnumFromProcId(HWND window, LPARAM context) {
    return VisitWindow<ProcessWindows<char>>(window, context);
}
extern "C" BOOL CALLBACK WinEnumFromProcIdW(HWND window, LPARAM context) {
    return VisitWindow<ProcessWindows<wchar_t>>(window, context);
}

namespace {

template <typename Char>
String<Char> DoWinItemize(InterpreterContext& context) {
    TitledWindows<Char> list(ListForm::Titles);
    VisitTopWindows(context, list, ForChar<Char>(WinEnumItem, WinEnumItemW));
    return list.Finish();
}

template <typename Char>
String<Char> DoWinItemNameId(InterpreterContext& context) {
    TitledWindows<Char> list(ListForm::Pairs);
    VisitTopWindows(context, list, ForChar<Char>(WinEnumItemAndId, WinEnumItemAndIdW));
    return list.Finish();
}

template <typename Char>
String<Char> DoWinItemChild(InterpreterContext& context, Text<Char> name) {
    const HWND parent = FindWindowDefaultWait(context, name);
    if (!parent) return context.Fail(Error::WinItemChildParentNotFound);
    TitledWindows<Char> list(ListForm::Titles);
    VisitDescendants(context, parent, list, ForChar<Char>(WinEnumItem, WinEnumItemW));
    return list.Finish();
}

template <typename Char>
String<Char> DoWinItemizeEx(InterpreterContext& context, Text<Char> pattern, uint32_t multiple, uint32_t hidden,
                            std::optional<ListForm> form) {
    if (multiple > 1) return context.Fail(Error::BadMultipleFlag);
    if (hidden > 1) return context.Fail(Error::BadHiddenFlag);

    TitledWindows<Char> list(form == ListForm::Ids || form == ListForm::Pairs ? *form : ListForm::Titles);
    list.Pattern = pattern;
    list.Multiple = multiple;
    list.Hidden = hidden;
    VisitTopWindows(context, list);
    return list.Finish();
}

template <typename Char>
String<Char> DoWinItemProcId(InterpreterContext& context, uint32_t process, uint32_t flags, uint32_t type) {
    constexpr uint32_t kUnknownProcess = 1;  // what a start through the shell gives
    constexpr ListForm kFormOfType[] = {ListForm::Ids, ListForm::Titles, ListForm::Pairs};
    if (process <= kUnknownProcess) return context.Fail(Error::WinItemProcIdBadProcess);
    if (flags > kAllWindows) return context.Fail(Error::WinItemProcIdBadFlags);
    if (type >= std::size(kFormOfType)) return context.Fail(Error::WinItemProcIdBadType);

    ProcessWindows<Char> list(kFormOfType[type]);
    list.Process = process;
    list.Flags = flags;
    VisitTopWindows(context, list, ForChar<Char>(WinEnumFromProcId, WinEnumFromProcIdW));
    return list.Finish();
}

}  // namespace

BUILTIN(WinItemChild, ByPlatform<TWINS(DoWinItemChild)>);
BUILTIN(WinItemize, Quiet(ByPlatform<TWINS(DoWinItemize)>));
BUILTIN(WinItemizeEx, Quiet(ByPlatform<TWINS(DoWinItemizeEx)>));
BUILTIN(WinItemNameId, Quiet(ByPlatform<TWINS(DoWinItemNameId)>));
BUILTIN(WinItemProcId, Quiet(ByPlatform<TWINS(DoWinItemProcId)>));

}  // namespace zor
