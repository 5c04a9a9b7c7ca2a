#include <windows.h>

#include <mshtmhst.h>

#include "base/device_context.h"
#include "com/hosting/host_window.h"
#include "fixtures/probe_control.h"
#include "support/linked_interpreter.h"

using namespace zor;

namespace {

/// A host window for the probe. However a test ends, the control and its site must be left without references.
struct Hosted : ProbeClass {
    LinkedInterpreter Interpreter;
    ComHostCreateParams Parameters{.Context = &Interpreter.Context()};
    OwnedWindow Window;

    ~Hosted() {
        Window.reset();
        CHECK(Alive == 0);
        if (LastSite) CHECK(LastSite.release()->Release() == 0);
        MSG quit;
        CHECK(!PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    }

    bool Create() {
        RegisterComHostClass(true);
        Window.reset(CreateWindowA(kComHostClass, kName, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 96, 48,
                                   Interpreter.Window(), nullptr, nullptr, &Parameters));
        return static_cast<bool>(Window);
    }
    void Show() {
        SetWindowPos(Interpreter.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        UpdateWindow(Window.get());
    }
    LRESULT Send(UINT message, WPARAM first = 0, LPARAM second = 0) {
        return SendMessageA(Window.get(), message, first, second);
    }
    COLORREF Pixel(int at) { return GetPixel(WindowDc(Window.get()).get(), at, at); }
};

Variant Get(const ComPtr<IDispatch>& object, DISPID id) {
    DISPPARAMS none{};
    Variant value;
    CHECK(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr) == S_OK);
    return value;
}

bool IsTabStop(HWND window) {
    return GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP;
}

}  // namespace

TEST_CASE("com/hosting: the steps of a control's life, also when one fails") {
    const struct {
        DWORD Status;
        HRESULT Init, Verb;
        const char* Key;
        int Error;
        std::string Log;
    } rows[] = {
        {0, S_OK, S_OK, nullptr, 0, "InitNew Site VIROZU Activate Close NoSite "},
        {OLEMISC_SETCLIENTSITEFIRST, S_OK, S_OK, "abc", 0, "Key=abc Site InitNew VIROZU Activate Close NoSite "},
        {OLEMISC_INVISIBLEATRUNTIME, S_OK, S_OK, "", 0, "Key=null InitNew Site VIROZU Close NoSite "},
        {OLEMISC_SETCLIENTSITEFIRST, E_ACCESSDENIED, S_OK, nullptr, 1728, "Site InitNew NoSite "},
        {0, S_OK, E_INVALIDARG, nullptr, 1570, "InitNew Site VIROZU Activate Close NoSite "},
    };
    for (const auto& row : rows) {
        Hosted hosted;
        hosted.MiscStatus = row.Status;
        hosted.InitResult = row.Init;
        hosted.VerbResult = row.Verb;
        hosted.Parameters.LicenceKey = row.Key;
        CHECK(hosted.Create() == (row.Error == 0));
        CHECK(Number(hosted.Interpreter.Context().ErrorNumber) == row.Error);
        hosted.Window.reset();
        CHECK(hosted.Log == row.Log);
    }
    Hosted hosted;
    hosted.Parameters.Size += 4;
    CHECK(!hosted.Create());
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: a control with a window gets the tab stop, the focus and its notifications") {
    Windowless = false;
    REQUIRE(Create());
    Show();
    const HWND child = Control->Window.get();
    CHECK((IsTabStop(child) && !IsTabStop(Window.get())));
    SetFocus(Window.get());
    CHECK(GetFocus() == child);

    const WNDPROC echo = [](HWND window, UINT id, WPARAM first, LPARAM second) __stdcall->LRESULT {
        return id >= OCM__BASE ? id : DefWindowProcA(window, id, first, second);
    };
    SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(echo));
    NMHDR notification{child, 0, 0};
    CHECK(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification)) == OCM_NOTIFY);
    CHECK(Send(WM_COMMAND, 0, reinterpret_cast<LPARAM>(child)) == OCM_COMMAND);
    CHECK(Send(WM_COMMAND) == 0);

    for (const WPARAM key : {VK_F5, VK_F6}) {
        MSG input{child, WM_KEYDOWN, key, 0, 0, {}};
        CHECK(Send(kOfferInputMessage, 0, reinterpret_cast<LPARAM>(&input)) == (key == VK_F5));
    }
    MoveWindow(Window.get(), 5, 5, 70, 30, FALSE);
    CHECK((Control->Area.right == 70 && Control->Area.bottom == 30));
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: a control without a window is painted and gets its input") {
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    Parameters.BackColor = kBlue;
    REQUIRE(Create());
    Show();
    CHECK((Pixel(5) == ProbeControl::kColor && Pixel(30) == kBlue));

    const ComPtr site = LastSite.As<IOleInPlaceSiteWindowless>();
    TakeLog();
    Send(WM_KEYDOWN);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    site->SetCapture(TRUE);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    site->SetCapture(FALSE);
    CHECK(TakeLog() == "201 200 ");
    SetFocus(Window.get());
    CHECK(Send(WM_KEYDOWN) == 42);
    CHECK(TakeLog().starts_with("UiActivate "));

    HDC dc = nullptr, second = nullptr;
    REQUIRE(site->GetDC(nullptr, OLEDC_OFFSCREEN | OLEDC_PAINTBKGND, &dc) == S_OK);
    CHECK(site->GetDC(nullptr, 0, &second) == E_FAIL);
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    CHECK(Pixel(30) == kBlue);
    site->ReleaseDC(dc);
    CHECK(Pixel(30) == GetSysColor(COLOR_WINDOW));
    CHECK(GetObjectType(bitmap) == 0);
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: ambient properties and coordinates") {
    const OwnedGdi<HFONT> font(CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
    Parameters.Font = font.get();
    Parameters.BackColor = 0;
    REQUIRE(Create());
    const ComPtr ambient = LastSite.As<IDispatch>();
    CHECK(Get(ambient, DISPID_AMBIENT_BACKCOLOR).ulVal == GetSysColor(COLOR_BTNFACE));
    CHECK(Get(ambient, DISPID_AMBIENT_LOCALEID).vt == VT_UI4);
    CHECK(Get(ambient, DISPID_AMBIENT_USERMODE).boolVal == VARIANT_TRUE);
    CHECK(Get(ambient, DISPID_AMBIENT_DISPLAYNAME).vt == VT_BOOL);
    CHECK(ambient->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYPUT, nullptr, nullptr, nullptr, nullptr) ==
          DISP_E_MEMBERNOTFOUND);
    const ComPtr fontObject(Get(ambient, DISPID_AMBIENT_FONT).pdispVal);
    CHECK(Get(fontObject, DISPID_FONT_SIZE).cyVal.int64 == 120000);
    CHECK(Get(fontObject, DISPID_FONT_WEIGHT).iVal == FW_BOLD);

    const ComPtr site = LastSite.As<IOleControlSite>();
    POINTL himetric{2540, -2540};
    POINTF twips{};
    site->TransformCoords(&himetric, &twips, XFORMCOORDS_HIMETRICTOCONTAINER | XFORMCOORDS_POSITION);
    CHECK((twips.x == 1440 && twips.y == -1440));
    site->TransformCoords(&himetric, &twips, XFORMCOORDS_CONTAINERTOHIMETRIC | XFORMCOORDS_SIZE);
    CHECK(himetric.y == 2540);
    CHECK(site->TransformCoords(&himetric, &twips, XFORMCOORDS_SIZE) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: a page's options change the document's flags") {
    REQUIRE(Create());
    const ComPtr document = LastSite.As<IDocHostUIHandler>();
    ComPtr<IDispatch> options;
    REQUIRE(document->GetExternal(options.put()) == S_OK);
    const std::pair<std::wstring, DWORD> flips[] = {{L"contextmenu", 0x10004},
                                                    {L"Scrollable", 0x1000C},
                                                    {L"flatscrollbars", 0x1008C},
                                                    {L"threedborder", 0x10088},
                                                    {L"inplacenavigation", 0x88}};
    TakeLog();
    for (auto [name, flags] : flips) {
        wchar_t* text = name.data();
        DISPID id = 0;
        REQUIRE(options->GetIDsOfNames(IID_NULL, &text, 1, 0, &id) == S_OK);
        Variant opposite = Variant::FromInteger(!Get(options, id).boolVal);
        DISPPARAMS put{&opposite, nullptr, 1, 0};
        options->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
        CHECK(Get(options, id).boolVal == -opposite.lVal);
        DOCHOSTUIINFO information{};
        document->GetHostInfo(&information);
        CHECK(information.dwFlags == flags);
    }
    CHECK(Log == "Ambient-1 Ambient-1 Ambient-1 Ambient-1 ");
    CHECK(document->ShowContextMenu(0, nullptr, nullptr, nullptr) == S_OK);
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: the container and the frame") {
    REQUIRE(Create());
    ComPtr<IOleContainer> container;
    ComPtr<IEnumUnknown> objects;
    ComPtr<IUnknown> object;
    REQUIRE(LastSite->GetContainer(container.put()) == S_OK);
    REQUIRE(container->EnumObjects(0, objects.put()) == S_OK);
    CHECK(objects->Next(1, object.put(), nullptr) == S_OK);
    CHECK(object.As<IOleObject>().get() == Control);
    CHECK(objects->Next(1, object.put(), nullptr) == S_FALSE);
    objects->Reset();
    CHECK(objects->Skip(2) == S_FALSE);

    ComPtr<IOleInPlaceFrame> frame, again;
    ComPtr<IOleInPlaceUIWindow> document;
    RECT area{};
    OLEINPLACEFRAMEINFO information{};
    for (auto* wanted : {&frame, &again})
        REQUIRE(LastSite.As<IOleInPlaceSite>()->GetWindowContext(wanted->put(), document.put(), &area, &area,
                                                                 &information) == S_OK);
    CHECK((frame.get() == again.get() && information.hwndFrame == Interpreter.Window() && area.right == 96));
    CHECK(frame->GetBorder(&area) == INPLACE_E_NOTOOLSPACE);
    frame->SetActiveObject(Control, nullptr);
    HWND hidden = nullptr;
    frame->GetWindow(&hidden);
    CHECK(hidden == FindWindowA("HappyActiveXcontrol", "ZOR Frame Window"));
    Window.reset();
    CHECK(IsWindow(hidden));
    frame = again = {};
    CHECK(!IsWindow(hidden));
}

TEST_CASE_FIXTURE(Hosted, "com/hosting: a dialog freezes its control, passes colours on and lets it go") {
    const auto run = [&](const std::string& body) {
        return Interpreter.Run("#DefineSubroutine Proc(h, event, n, a, b)\n" + body + "\nReturn 1\n#EndSubroutine\n" +
                               "dFormat = 'ZAZAROVA,6.1'\ndCaption = 'x'\ndWidth = 99\ndHeight = 99\ndNumControls = 1\n"
                               "dProcedure = 'Proc'\nd001 = '1,1,50,50,COMCONTROL,key," +
                               kName + ",DEFAULT,1,DEFAULT,DEFAULT,DEFAULT,DEFAULT'\nDialog('d')\nkept = 0");
    };
    SUBCASE("with an object") {
        CHECK(run("kept = DialogObject(h, 1, 3)\nDialogControlSet(h, 1, 11, '1|2|3')") == 0);
        CHECK(Log.starts_with("Key=key "));
        CHECK(Log.ends_with("Freeze Ambient-701 Thaw Close NoSite "));
    }
    SUBCASE("without one") {
        Scriptable = false;
        CHECK(run("ErrorMode(@OFF)\nDialogObject(h, 1, 1, 'Click', 1)\nerror = LastError()") == 0);
        CHECK(GetVariableText(Interpreter.Context(), "error").value_or("") == "1752");
    }
}
