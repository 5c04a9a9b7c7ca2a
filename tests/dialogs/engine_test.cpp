// What no script sees of the Dialog engines: a host that shows dialogs itself, blocked input, and pixels.
#include <doctest.h>
#undef MESSAGE  // the message lists have a macro of this name

#include "dialogs/engine/drawing.h"
#include "dialogs/engine/painting.h"
#include "interaction/foreground.h"
#include "support/host_session.h"
#include "support/linked_interpreter.h"

namespace zor {
namespace {

/// Answers its one function, the third record, with the name that it was given in angle brackets.
int32_t __stdcall ShowInHost(HWND, HINSTANCE, uint32_t, int32_t request, ZorAnswer* answer, ExtenderServices* services,
                             uintptr_t*, ExtArgRecord* arguments, int32_t, ExtArgRecord*) {
    const std::string text =
        request == 2 ? '<' + std::string(static_cast<const char*>(arguments[0].Pointer)) + '>' : "";
    ExtArgRecord result{};
    result.Flags = ZOR_VALUE_ANSI;
    result.Pointer = text.c_str();
    return answer(0, 0, services, &result);
}

bool inputBlocked = false;

BOOL WINAPI RecordBlock(BOOL block) {
    inputBlocked = block;
    return TRUE;
}

/// A small black surface to paint on.
struct Canvas {
    static constexpr RECT kArea{0, 0, 32, 32};

    Canvas() { SelectObject(Dc.get(), Bitmap.get()); }

    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int at = 0; at < kArea.right * kArea.bottom; ++at)
            pixels.push_back(GetPixel(Dc.get(), at % kArea.right, at / kArea.right));
        return pixels;
    }

    const OwnedGdi<HBITMAP> Bitmap{CreateCompatibleBitmap(WindowDc().get(), kArea.right, kArea.bottom)};
    const Owned<HDC, DeleteDC> Dc{CreateCompatibleDC(nullptr)};
};

}  // namespace

TEST_CASE("dialogs/engine: a host that shows dialogs itself gets the name and gives the result") {
    KeywordRecord keywords[] = {{1000, ZOR_KEYWORD_FUNCTION, 0, 0, 9, "?reserved"},
                                {1001, ZOR_KEYWORD_FUNCTION, 0, 0, 8, "?version"},
                                {1002, ZOR_KEYWORD_FUNCTION, ZOR_ARG_ANSI, 1, 6, "dialog"},
                                {}};
    const HostSession session;
    const zorhost::Interpreter& host = *session.Host;
    const auto run = [&] {
        constexpr std::string_view kScript = "answer = 'unset'\nanswer = Dialog(ChrStringToUnicode('name'), 0)";
        const OwnedGlobal text(GlobalAlloc(GHND, kScript.size() + 1));
        kScript.copy(LockedGlobal<char>(text.get()).get(), kScript.size());
        session.Export<ZorProcessDaBatBuffer>("ProcessDaBatBuffer")(host.Window(), host.ContextHandle(), text.get(),
                                                                    ShowInHost, keywords);
        char answer[20] = "";
        host.Request(ZOR_GET_VARIABLE, "answer", answer, sizeof answer);
        return std::string(answer);
    };
    CHECK(run() == "1");
    host.Request(ZOR_SET_HOST_DIALOGS, nullptr, nullptr, 1);
    CHECK(run() == "<name>");

    keywords[2] = {};
    run();
    char logged[80] = "", caption[80] = "";
    host.Request(ZOR_GET_LOGGED, logged, caption, sizeof logged);
    CHECK(std::string(logged) == "Dialog not found in parent table");
}

TEST_CASE("dialogs/engine: blocked input is let through for an open dialog, and blocked again unless it is cancelled") {
    LinkedInterpreter interpreter;
    const Restore recorder(BlockInputEntry(), RecordBlock);
    const auto blockedAfter = [&](const std::string& script, int32_t error) {
        CHECK(interpreter.Run("IgnoreInput(1)\n" + script) == error);
        return inputBlocked;
    };
    CHECK(blockedAfter("oFormat = 'other'\nDialog('o')", 3220));
    CHECK(blockedAfter("DialogBox('', 'none.dlg')", 3090));
    CHECK(blockedAfter("dFormat = 'ZAZAROVA,6.1'\nDialog('d')", 3221));

    // The dialog inside the procedure blocks input again as it closes. The timer looks while the dialog is up.
    static bool blockedWhileOpen;
    blockedWhileOpen = true;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
        const HWND dialog = FindWindowA("qr0wcdl3", nullptr);
        if (!IsWindowVisible(dialog)) return;
        KillTimer(nullptr, timer);
        blockedWhileOpen = inputBlocked;
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    const std::string dialog = R"(#DefineFunction Proc(h, event, number, spare1, spare2)
eFormat = "ZAZAROVA,6.1"
eWidth = 1
eHeight = 1
eNumControls = 0
eProcedure = "Accept"
Dialog("e")
Return -1
#EndFunction
#DefineFunction Accept(h, event, number, spare1, spare2)
Return 1
#EndFunction
dFormat = "ZAZAROVA,6.1"
dWidth = 80
dHeight = 40
dNumControls = 0
dProcedure = "Proc"
IntControl(49, 0, 0, 0, 0)
Dialog("d")
:CANCEL)";
    CHECK_FALSE(blockedAfter(dialog, 0));
    CHECK_FALSE(blockedWhileOpen);
}

TEST_CASE("dialogs/engine: the text of a picture keeps characters beyond the code page") {
    const LinkedInterpreter interpreter;
    Dialog dialog(interpreter.Context());
    Control picture;
    picture.Owner = &dialog;
    picture.Type = ControlType::Picture;
    picture.TextColor = RGB(255, 255, 255);
    const auto drawn = [&](const wchar_t* text) {
        const OwnedWindow window(CreateWindowW(L"STATIC", text, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
        const Canvas canvas;
        DRAWITEMSTRUCT item{};
        item.hwndItem = window.get();
        item.hDC = canvas.Dc.get();
        item.rcItem = Canvas::kArea;
        DrawControlItem(picture, item);
        return canvas.Pixels();
    };
    CHECK(drawn(L"?") == drawn(L"?"));
    CHECK(drawn(L"\x0416") != drawn(L"?"));
}

TEST_CASE("dialogs/engine: a bitmap with bit masks is stretched over its control") {
    struct [[gnu::packed]] {
        BITMAPFILEHEADER File{0x4D42, 70, 0, 0, 66};
        BITMAPINFOHEADER Header{sizeof Header, 1, 1, 1, 16, BI_BITFIELDS, 4, 0, 0, 0, 0};
        DWORD Masks[3]{0xF800, 0x07E0, 0x001F};
        DWORD Row = 0x07E0;
    } const green;
    DWORD written = 0;
    WriteFile(OwnedHandle(CreateFileA("green.bmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)).get(), &green,
              sizeof green, &written, nullptr);
    DialogImage image = DialogImage::Load("green.bmp");
    DeleteFileA("green.bmp");

    const Canvas canvas;
    REQUIRE(image.Paint(canvas.Dc.get(), &Canvas::kArea));
    CHECK(canvas.Pixels().back() == RGB(0, 255, 0));
}

}  // namespace zor
