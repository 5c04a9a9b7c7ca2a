#include <cstring>
#include <set>

#include "base/owners.h"
#include "support/host_session.h"

namespace {

constexpr char kDeepCalls[] =
    "#DefineFunction Down(n)\nIf n == 0 Then Return 0\nReturn 1 + StrLen(\"\") + Down(n - "
    "1)\n#EndFunction\nEcho(Down(98))";

}  // namespace

TEST_CASE("dll/lifecycle: exports stand at their ordinals") {
    const HostSession session;
    const std::pair<const char*, uintptr_t> ordinals[] = {{"DllMain", 1},
                                                          {"DoDllAbout", 15},
                                                          {"DoDaDllInit", 23},
                                                          {"ProcessDaBatBuffer", 24},
                                                          {"HotKeyCheck", 29},
                                                          {"VMalloc", 32},
                                                          {"VFree", 33},
                                                          {"find_var", 34},
                                                          {"get_token", 35},
                                                          {"ProcessSubExpression", 36},
                                                          {"get_string_token", 39},
                                                          {"putback", 40}};
    for (const auto& [name, ordinal] : ordinals) {
        CHECK(session.Export<void>(name) == session.Export<void>(reinterpret_cast<const char*>(ordinal)));
    }
}

TEST_CASE("dll/lifecycle: operations refuse what is missing, and teardown can be repeated") {
    const HostSession session;
    auto* init = session.Export<ZorDoDaDllInit>("DoDaDllInit");
    const zor::OwnedGlobal context(GlobalAlloc(GHND, ZOR_CONTEXT_SIZE)), script(GlobalAlloc(GHND, 4));
    const auto perform = [&](HGLOBAL handle, int16_t operation) {
        return init(nullptr, handle, 0, operation, 0, "", nullptr);
    };

    CHECK(init(nullptr, nullptr, 0xAB13CD, ZOR_OP_CHECK_INTERFACE, 0, nullptr, nullptr) == ZOR_INTERFACE_ACKNOWLEDGED);
    CHECK(perform(nullptr, ZOR_OP_INITIALISE) == 0);
    CHECK(perform(context.get(), ZOR_OP_INITIALISE) == ZOR_INITIALISED);
    for (const int16_t operation : {int16_t{ZOR_OP_BIND_TABLE}, int16_t{ZOR_OP_BIND_HEAP}, int16_t{4}, int16_t{-1}})
        CHECK(perform(context.get(), operation) == 0);
    CHECK(session.Export<ZorProcessDaBatBuffer>("ProcessDaBatBuffer")(nullptr, context.get(), script.get(), nullptr,
                                                                      nullptr) == 0);
    CHECK(perform(context.get(), ZOR_OP_TEAR_DOWN) == 1);
    CHECK(perform(context.get(), ZOR_OP_TEAR_DOWN) == 1);
}

TEST_CASE("dll/lifecycle: a call from inside a call is refused, not left waiting") {
    static HostSession* current;
    static int nestedResult;
    HostSession session;
    current = &session;
    nestedResult = -1;
    static const auto initialise = [] {
        return current->Export<ZorDoDaDllInit>("DoDaDllInit")(nullptr, current->Host->ContextHandle(), 0,
                                                              ZOR_OP_INITIALISE, 0, "", nullptr);
    };
    session.Run("kept = 1");
    SetTimer(session.Host->Window(), 1, 1, [](HWND window, UINT, UINT_PTR id, DWORD) CALLBACK {
        KillTimer(window, id);
        nestedResult = static_cast<int>(initialise());
    });
    while (nestedResult == -1) REQUIRE(initialise() == ZOR_INITIALISED);
    CHECK(nestedResult == 0);
    session.Run("Echo(kept)");
    CHECK(session.Printed == "1|");
}

TEST_CASE("dll/lifecycle: variables and functions outlast a run, open structures do not") {
    HostSession session;
    CHECK(session.Run("x = 2\n#DefineFunction F()\nReturn 3\n#EndFunction\nWhile 1\nExit").Succeeded);
    CHECK(session.Run("Break").ErrorNumber == 3355);
    CHECK(session.Run("#DefineFunction Open()").ErrorNumber == 3723);
    CHECK(session.Run("Echo(x * F())").Succeeded);
    CHECK(session.Printed == "6|");
}

TEST_CASE(
    "dll/lifecycle: the host runs a file of no text, also one that is only a UTF-16 mark or line ends, though "
    "the engine refuses a bare mark") {
    HostSession session;
    for (const std::string_view script : {std::string_view(""), std::string_view("\xFF\xFE", 2),
                                          std::string_view("\xFE\xFF", 2), std::string_view("\xFF\xFE\r\0\n\0", 6)}) {
        const zorhost::Outcome outcome = session.Run(script);
        CHECK_MESSAGE(outcome.Succeeded, outcome.Message);
    }
    const zor::OwnedGlobal mark(GlobalAlloc(GHND, 4));
    std::memcpy(zor::LockedGlobal<char>(mark.get()).get(), "\xFF\xFE", 2);
    CHECK(session.Export<ZorProcessDaBatBuffer>("ProcessDaBatBuffer")(
              session.Host->Window(), session.Host->ContextHandle(), mark.get(), nullptr, nullptr) == 0);
}

TEST_CASE("dll/lifecycle: the host can run a script from inside another") {
    HostSession session;
    session.OnEcho = [&] {
        if (session.Printed == "1|") session.Run("While 1\nx = 1 / 0");
    };
    CHECK(session.Run("For i = 1 To 2\nEcho(i)\nNext").Succeeded);
    CHECK(session.Printed == "1|2|");
}

TEST_CASE("dll/lifecycle: a script run from inside another keeps to its own collections") {
    RegisterComFixture();
    HostSession session;
    session.OnEcho = [&] {
        if (session.Printed == "1|") CHECK(session.Run("ForEach m In p.Child\nNext").Succeeded);
    };
    CHECK(session.Run("p = ObjectCreate('ZorTest.Probe')\nForEach n In p.Child\nEcho(n)\nNext").Succeeded);
    CHECK(session.Printed == "1|2|3|");
}

TEST_CASE("dll/lifecycle: a stop request ends any loop, and the host's messages stay queued") {
    const char* const kScripts[] = {
        "Echo(1)\n:again\nGoTo again",
        "#DefineFunction F(n)\nIf n > 0 Then x = F(n - 1) + F(n - 1)\nEcho(1)\n#EndFunction\nEcho(F(60))",
    };
    REQUIRE(HostSession().Host->Request(ZOR_STOP) == 1);
    for (const char* script : kScripts) {
        HostSession session;
        session.OnEcho = [&] {
            session.Host->Request(ZOR_STOP, nullptr, nullptr, 1);
            PostMessageA(session.Host->Window(), WM_APP, 0, 0);
        };
        CHECK(session.Run(script).ErrorNumber == 194);
        CHECK(session.Printed == "1|");
        MSG message;
        CHECK(PeekMessageA(&message, nullptr, WM_APP, WM_APP, PM_REMOVE));
    }
}

TEST_CASE("dll/lifecycle: 99 nested calls fit a stack of 1 MB") {
    std::string printed;
    const auto run = [](void* out) WINAPI -> DWORD {
        HostSession session;
        session.Run(kDeepCalls);
        *static_cast<std::string*>(out) = session.Printed;
        return 0;
    };
    const zor::OwnedHandle thread(
        CreateThread(nullptr, 1 << 20, run, &printed, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    WaitForSingleObject(thread.get(), INFINITE);
    CHECK(printed == "98|");
}

TEST_CASE("dll/lifecycle: the host learns the line of an error") {
    HostSession session;
    const zorhost::Outcome outcome = session.Run("#DefineFunction F()\r\n#EndFunction\r\n\r\n  x = 1 / 0\r\n");
    CHECK(outcome.LineNumber == 4);
    CHECK(outcome.Message == "3062: Attempt to divide by zero");
    CHECK(outcome.FailingLine == "x = 1 / 0 ");
}

TEST_CASE("dll/lifecycle: a run that ends inside a ForEach lets go of the collection") {
    HostSession session;
    session.Run("d = ObjectCreate('Scripting.Dictionary')\nd.Add(7, 0)\nForEach k In d.Keys()\nExit\nNext");
    session.Run("Echo(k : ' ' : DropWild('@*'))");
    CHECK(session.Printed == "7 0|");
}

TEST_CASE("dll/lifecycle: the host can read the open structures") {
    HostSession session;
    CHECK(session.Host->Request(ZOR_GET_STRUCTURE_STACK) == 0);
    std::string text;
    session.OnEcho = [&] {
        const zor::OwnedGlobal block(reinterpret_cast<HGLOBAL>(session.Host->Request(ZOR_GET_STRUCTURE_STACK)));
        text = zor::LockedGlobal<char>(block.get()).get();
    };
    session.Run("If 1\nWhile 1\nEcho(1)\nExit");
    CHECK(text == "1\tif\t1\tIf 1\tC:\\script.qrt\n2\twhile\t2\tWhile 1\tC:\\script.qrt");
}

TEST_CASE("dll/lifecycle: loading the DLL loads only what every script needs") {
    // The rest is loaded at the first call of one of its functions; a static import would cost each start.
    const HostSession session;
    const auto* base = reinterpret_cast<const BYTE*>(session.Host->Module());
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::set<std::string> imported;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
         ++entry) {
        std::string name = reinterpret_cast<const char*>(base + entry->Name);
        CharLowerA(name.data());
        imported.insert(name);
    }
    CHECK(imported == std::set<std::string>{"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"});
}
