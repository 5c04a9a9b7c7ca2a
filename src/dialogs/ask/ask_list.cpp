// The built-ins that let the user pick from a list: the items of a text, or the lines of a file.
#include "dialogs/ask/file_lines.h"
#include "dialogs/ask/modal_dialog.h"
#include "dialogs/list_items.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "resources/dialog_ids.h"

namespace zor {

extern "C" INT_PTR CALLBACK AskTextDlg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

extern "C" INT_PTR CALLBACK AskTextDlgW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ModalDialog::Dispatch(window, message, wParam, lParam);
}

namespace {

enum class ItemSource { File, List };
enum class Selection : int32_t { Single = 2, Multiple, Extended };

template <typename Char>
struct ListQuestion {
    Text<Char> Title;
    ItemSource Source;
    Text<Char> Items;  // the list, or the file's name
    Text<Char> Delimiter;
    ItemOrder Order;
    Selection Kind = Selection::Single;
    bool NeedsSelection = false;
};

template <typename Char>
class ListDialog final : ModalDialog {
public:
    ListDialog(InterpreterContext& context, const ListQuestion<Char>& question)
        : ModalDialog(context), question_(question) {
        if (question_.Delimiter.empty()) question_.Delimiter = LITERAL(Char, "\t");
    }

    String<Char> Run() {
        const Char* const name = question_.Kind == Selection::Single     ? LITERAL(Char, "BOXITEM")
                                 : question_.Kind == Selection::Multiple ? LITERAL(Char, "BOXITEMM")
                                                                         : LITERAL(Char, "BOXITEMME");
        if (Ask(name, ForChar<Char>(AskTextDlg, AskTextDlgW)) == kCancelled) return CancelAndAllowInput(context_);
        return std::move(picked_);
    }

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        constexpr int kRoomAroundList = 70;
        if (message == WM_INITDIALOG) return Initialise();
        if (message == WM_COMMAND) return OnCommand(LOWORD(wParam), HIWORD(wParam));
        if (message == WM_SIZE && IsShownSize(wParam)) {
            Stretch(IDC_ASK_LIST, LOWORD(lParam), HIWORD(lParam) - kRoomAroundList);
            PlaceButtons(LOWORD(lParam), HIWORD(lParam));
        }
        return FALSE;
    }

    INT_PTR Initialise() {
        const InterpreterSettings& settings = context_.Settings;
        Introduce(question_.Title);
        if (settings.AskDialogFont == kAskFixedFont) {
            SetStockFont(Item(IDC_ASK_LIST), SYSTEM_FIXED_FONT);
        } else if (kIsWide<Char> || settings.AskDialogFont == kAskGuiFont) {
            UseGuiFont({IDC_ASK_LIST, IDOK, IDCANCEL});
        }
        TakeChosenPlace();
        if (settings.DialogStyleFlags & kMenuForLists) {
            SetWindowLongA(window_, GWL_STYLE, GetWindowLongA(window_, GWL_STYLE) | kSystemMenuStyles);
            SetHostIcon(context_, window_);
        }
        Fill();
        EnableWindow(Item(IDOK), !question_.NeedsSelection);
        Announce();
        return TRUE;
    }

    void Fill() {
        const HWND list = Item(IDC_ASK_LIST);
        const auto add = [&](Text<Char> item) { AddListItem(list, item, question_.Order); };
        if (question_.Source == ItemSource::List) {
            std::ranges::for_each(SplitForListBox<Char>(question_.Items, question_.Delimiter), add);
        } else if (!ForEachFileLine<Char>(context_, question_.Items, add)) {
            SendMessageA(list, LB_RESETCONTENT, 0, 0);  // a file that fails part way shows none of its lines
            AddListItem<Char>(list, LITERAL(Char, "Error opening/finding file:"));
            AddListItem<Char>(list, {});
        }
    }

    INT_PTR OnCommand(int control, int notification) {
        if (control == IDCANCEL) return End(kCancelled);
        if (control == IDOK || (control == IDC_ASK_LIST && notification == LBN_DBLCLK)) return End(TakeSelection());
        if (control == IDC_ASK_LIST && notification == LBN_SELCHANGE && question_.NeedsSelection)
            EnableWindow(Item(IDOK), HasSelection());
        return FALSE;
    }

    bool HasSelection() const {
        const HWND list = Item(IDC_ASK_LIST);
        if (question_.Kind == Selection::Single) return SendTo<Char>(list, LB_GETCURSEL) != LB_ERR;
        return SendTo<Char>(list, LB_GETSELCOUNT) > 0;
    }

    Outcome TakeSelection() {
        const auto items = SelectedListItems<Char>(Item(IDC_ASK_LIST));
        if (!items) {
            context_.Fail(Error::SelectedItemsUnreadable);
            return kFailed;
        }
        picked_ = JoinListItems<Char>(*items, question_.Delimiter);
        return kAccepted;
    }

    ListQuestion<Char> question_;
    String<Char> picked_;
};

template <typename Char>
String<Char> AskFromList(InterpreterContext& context, const ListQuestion<Char>& question) {
    if (question.Order != ItemOrder::AsGiven && question.Order != ItemOrder::Sorted)
        return context.Fail(Error::BadSortKind);
    if (question.Kind < Selection::Single || question.Kind > Selection::Extended)
        return context.Fail(Error::BadSelectionKind);
    if (CountChars(question.Delimiter) > 1) return context.Fail(Error::BadDelimiter);
    return ListDialog<Char>(context, question).Run();
}

template <typename Char>
String<Char> DoAskItemList(InterpreterContext& context, Text<Char> title, Text<Char> list, Text<Char> delimiter,
                           ItemOrder order, Selection kind, std::optional<bool> needsSelection) {
    return AskFromList<Char>(context, {title, ItemSource::List, list, delimiter, order, kind, needsSelection == true});
}

template <typename Char>
String<Char> DoAskFileText(InterpreterContext& context, Text<Char> title, Text<Char> file, ItemOrder order,
                           Selection kind, std::optional<bool> needsSelection) {
    return AskFromList<Char>(context, {title, ItemSource::File, file, {}, order, kind, needsSelection == true});
}

template <ItemOrder Order>
std::string PickItem(InterpreterContext& context, Text<char> title, Text<char> list, Text<char> delimiter) {
    return AskFromList<char>(context, {title, ItemSource::List, list, delimiter, Order});
}

template <ItemOrder Order>
std::string PickLine(InterpreterContext& context, Text<char> title, Text<char> file) {
    return AskFromList<char>(context, {title, ItemSource::File, file, {}, Order});
}

}  // namespace

BUILTIN(AskFileText, ByPlatform<TWINS(DoAskFileText)>);
BUILTIN(AskItemList, ByPlatform<TWINS(DoAskItemList)>);
BUILTIN(ItemSelect, Bind<PickItem<ItemOrder::Sorted>>);
BUILTIN(TextBox, Bind<PickLine<ItemOrder::AsGiven>>);
BUILTIN(TextBoxSort, Bind<PickLine<ItemOrder::Sorted>>);
BUILTIN(TextSelect, Bind<PickItem<ItemOrder::AsGiven>>);

}  // namespace zor
