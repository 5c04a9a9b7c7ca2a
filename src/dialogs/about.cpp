// The About box, which also serves hosts as a start-up banner.
#include "zor/about.h"
#include "dialogs/dialog_tools.h"
#include "dialogs/messages.h"
#include "engine/builtin.h"
#include "engine/texts.h"
#include "interaction/dialog_support.h"
#include "interaction/foreground.h"
#include "resources/dialog_ids.h"

namespace zor {
namespace {

constexpr UINT_PTR kBannerTimer = 4;
constexpr UINT kBannerTime = 3500;

struct AboutState : SubsystemState {
    bool IsBanner = false;
};

INT_PTR InitialiseAboutBox(InterpreterContext& context, HWND dialog) {
    SetWindowTextA(dialog, "ZOR About Box");
    SetDlgItemTextA(dialog, IDC_ABOUT_PRODUCT, context.Host.AboutProductLine.c_str());
    SetDlgItemTextA(dialog, IDC_ABOUT_NOTICE, context.Host.AboutNoticeLine.c_str());
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, (LoadText(Label::InterpreterName) + " using QRCORE32").c_str());
    const bool isBanner = context.State<AboutState>().IsBanner;
    if (isBanner) {
        SetTimer(dialog, kBannerTimer, kBannerTime, nullptr);
        ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    } else {
        SetDlgItemTextA(dialog, IDOK, LoadText(Label::OkButton).c_str());
    }
    CenterWindow(dialog);
    BringDialogForward(context, dialog);
    SetFocus(isBanner ? dialog : GetDlgItem(dialog, IDOK));
    return FALSE;
}

}  // namespace

extern "C" INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WithDialogContext(dialog, message, lParam, [&](InterpreterContext& context) -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return InitialiseAboutBox(context, dialog);
            case WM_TIMER:
            case WM_KEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_COMMAND: KillTimer(dialog, kBannerTimer); return EndDialog(dialog, IDOK);
            default: return context.State<AboutState>().IsBanner && KeepFocusOnDialog(dialog, message, wParam);
        }
    });
}

extern "C" int32_t __cdecl DoDllAbout(InterpreterContext* context, HWND owner, int32_t request, const char* product,
                                      const char*, const char*, const char* notice) {
    if (!context) return 0;
    return Guarded(*context, [&] {
        if (request == ZOR_ABOUT_BANNER || request == ZOR_ABOUT_KEEP_TEXTS || request == ZOR_ABOUT_BOX) {
            context->Host.AboutProductLine = Cut(Text<char>(product), kMaxTextLength);
            context->Host.AboutNoticeLine = Cut(Text<char>(notice), kMaxTextLength);
        }
        if (request != ZOR_ABOUT_BANNER && request != ZOR_ABOUT_BOX && request != ZOR_ABOUT_BOX_AS_KEPT) return false;

        context->State<AboutState>().IsBanner = request == ZOR_ABOUT_BANNER;
        const InputAllowed input(*context);
        ForceForeground(*context, context->Host.MainWindow);
        if (RunTemplate(*context, "NEWABOUT", owner, AboutProc) == -1) MessageBeep(MB_OK);
        return true;
    });
}

namespace {

int32_t DoAbout(InterpreterContext& context) {
    return DoDllAbout(&context, context.Host.HostWindow, ZOR_ABOUT_BOX_AS_KEPT, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

BUILTIN(About, Bind<DoAbout>);

}  // namespace zor
