// The Dialog built-in: it chooses who shows the dialog, and runs those of the current format.
#include "dialogs/definition_variables.h"
#include "dialogs/dialog_tools.h"
#include "dialogs/engine/definition.h"
#include "dialogs/engine/window.h"
#include "dialogs/old_dialog.h"
#include "engine/builtin.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "interaction/foreground.h"

namespace zor {
namespace {

int32_t RunDialog(InterpreterContext& context, std::string_view name) {
    InterpreterSettings& settings = context.Settings;
    const InputAllowed input(context);
    const ScopeExit useUpButtonNames([&settings] { settings.ButtonNameOverrides = {}; });
    Dialog dialog(context);
    if (!ReadDialogDefinition(dialog, name)) return 0;

    dialog.Result = settings.DialogCloseResult;
    if (settings.DialogStyleFlags & kMenuForForms) dialog.SystemMenu = SystemMenuStyle::All;
    ForceForeground(context, context.Host.MainWindow);
    RunDialogWindow(dialog);
    return context.Failed() ? 0 : dialog.Result;
}

int32_t DoDialog(InterpreterContext& context, Text<char> name, std::optional<int32_t> show) {
    constexpr size_t kLongestFormat = 39;
    if (show == 0) return context.Settings.DialogCloseResult;
    if (name.size() > kLongestDialogName) return ReportDialogError(context, Error::DialogNameTooLong);
    auto format = GetDialogVarString(context, name, "Format", kLongestFormat);
    if (!format) return ReportDialogError(context, Error::DialogFormatMissing);
    std::erase(*format, ' ');
    if (!EqualNoCase<char>(*format, "ZAZAROVA,6.1")) return DoOldDialog(context, name);

    const Restore callSite(context.Run.DialogCallSite, context.Run.LastLine);
    const int32_t result = RunDialog(context, name);
    if (result == 0 && !context.Failed()) CancelAndAllowInput(context);
    return result;
}

void LeaveDialogToHost(Call& call) {
    InterpreterContext& context = call.Context;
    for (size_t index = 0; const KeywordRecord& keyword : context.Host.Keywords) {
        if (std::string_view(keyword.Name, keyword.NameLength) == "dialog") {
            FiveTexts texts = kNoTexts;
            texts[0] = call.Arguments[0].AsText<char>().c_str();
            return void(CallExtenderFunction(context, static_cast<Token>(static_cast<size_t>(Token::FirstHost) + index),
                                             call.Result, texts));
        }
        ++index;
    }
    ForceForeground(context, context.Host.MainWindow);
    MessageBoxOrLog(context, context.Host.HostWindow, LoadText(Label::HostLacksDialog), LoadText(Label::InternalError),
                    MB_SETFOREGROUND);
}

void DialogEntry(Call& call) {
    call.Context.Host.ShowsDialogs ? LeaveDialogToHost(call) : Invoke<DoDialog>(call);
}

}  // namespace

BUILTIN(Dialog, Raw(DialogEntry));

}  // namespace zor
