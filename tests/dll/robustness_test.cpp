#include <windows.h>

#include <psapi.h>

#include "engine/functions.h"
#include "support/host_session.h"
#include "support/linked_interpreter.h"

namespace zor {
namespace {

/// Uses a little of most subsystems, and leaves it all open.
constexpr char kBusyScript[] = R"(
#DefineFunction Wrap(text, p)
    box = ArrDimension(2)
    ArrInitialize(box, text : 1.5)
    *p = StrUpper(box[1]) : ChrStringToUnicode("w")
    Return box
#EndFunction
boxes = Wrap(StrCat("a", 1), &out)
parts = Arrayize(ItemSort("b,a," : out, ","), ",")
For i = "1" To 2
    v%i% = StrReplace(parts[i], "a", TimeYmdHms())
Next
ParseData("one 'two three'")
buffer = BinaryAlloc(9)
BinaryPokeStr(buffer, 0, param2)
names = ObjectCreate("Scripting.Dictionary")
names.Add("key", BinaryPeekStr(buffer, 0, 9))
ForEach name In names.Keys
    last = name : names.Item(name)
Next
)";

struct Resources {
    size_t Bytes = 0, Windows = 0;
    uintptr_t NextHandle = 0;

    Resources() {
        PROCESS_MEMORY_COUNTERS memory{};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        Bytes = memory.PagefileUsage;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND, LPARAM count) CALLBACK -> BOOL { return ++*reinterpret_cast<size_t*>(count) > 0; },
            reinterpret_cast<LPARAM>(&Windows));
        // The system hands out the lowest free handle, so leaked ones push the last of these up.
        std::array<OwnedHandle, 64> probes;
        for (OwnedHandle& probe : probes) probe = OwnedHandle(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        NextHandle = reinterpret_cast<uintptr_t>(probes.back().get());
    }
};

}  // namespace

// Emulation is too slow for it, and counts its own memory with the process's.
TEST_CASE("dll/robustness: 500 interpreters leave no handle, window or memory behind" *
          doctest::skip(sizeof(void*) == 4)) {
    const auto cycle = [](int number) {
        constexpr const char* kEndings[] = {"Exit", "x = 1 / 0", "ForEach name In names\nWrap(boxes, 0)",
                                            "#DefineFunction Open()"};
        HostSession session;
        const std::string script =
            std::string(kBusyScript) + "file = FileOpen('cycle.txt', 'WRITE')\nEcho(last)\n" + kEndings[number % 4];
        session.Run(script);
        REQUIRE(session.Printed == "keytwo three|");
    };
    for (int number = 0; number < 20; ++number) cycle(number);
    const Resources before;
    REQUIRE(before.Bytes > 0);
    for (int number = 0; number < 500; ++number) cycle(number);
    const Resources after;

    CHECK(after.NextHandle <= before.NextHandle + 16);
    CHECK(after.Windows == before.Windows);
    CHECK(after.Bytes < before.Bytes + (1 << 20));
}

TEST_CASE("dll/robustness: two interpreters share nothing") {
    HostSession first, second;
    first.Run("x = 1\nDecimals(2)\nb = BinaryAlloc(4)\np = &x\n#DefineFunction F()\n#EndFunction");
    second.Run(
        "Echo(IsDefined(x) : ' ' : 1.5 : ' ' : IntControl(77, 30, 0, 0, 0) : IntControl(77, 90, 0, 0, 0))\nx = 2");
    first.Run("Echo(*p : ' ' : 1.5)");
    CHECK(second.Printed == "0 1.5 00|");
    CHECK(first.Printed == "1 1.50|");
}

TEST_CASE("dll/robustness: tearing one interpreter down leaves another as it was") {
    constexpr char kOpen[] = R"(buffer = BinaryAlloc(4)
BinaryPoke(buffer, 0, 7)
p = ObjectCreate('ZorTest.Probe')
#DefineSubroutine Ping()
Echo('ping')
#EndSubroutine
ObjectEventAdd(p, 'Ping', 'Ping')
c = p.Child
ForEach n In c
Break
Next)";
    constexpr char kUse[] = R"(FileWrite(file, 'x')
FileClose(file)
Echo(BinaryPeek(buffer, 0) : ' ' : p.Live)
p.Post(1)
ForEach n In c
Echo(n)
Next
Echo(Describe(1)))";
    RegisterComFixture();
    char self[MAX_PATH];
    const std::string program(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    const std::string extender = program.substr(0, program.rfind('\\')) + "\\extender_ansi.dll";
    const auto open = [&](const std::string& file) {
        return "AddExtender('" + extender + "')\nfile = FileOpen('" + file + "', 'WRITE')\n" + kOpen;
    };
    HostSession second;
    {
        HostSession first;
        CHECK(first.Run(open("first.txt")).Succeeded);
        CHECK(second.Run(open("second.txt")).Succeeded);
    }
    CHECK(second.Run(kUse).Succeeded);
    CHECK(second.Printed == "7 2|ping|1|2|3|1:1|");
}

TEST_CASE("dll/robustness: a heap that runs out at any point gives an error, and leaks nothing") {
    LinkedInterpreter interpreter;
    interpreter.Run("");
    InterpreterContext& context = interpreter.Context();
    context.Heap.OnFault = [](VHeap::Fault, DWORD) { FAIL("the heap is damaged"); };
    const uint32_t capacity = context.Heap.Measure().FreeBytes;

    bool finished = false;
    for (uint32_t room = 0; !finished; room += 4) {
        CAPTURE(room);
        REQUIRE(room < 8192);
        constexpr uint32_t kBlockOverhead = 12;
        const HeapOffset ballast = context.Heap.Allocate(capacity - kBlockOverhead - room);
        context.ClearError();
        CallScriptText(context, kBusyScript);
        finished = !context.Failed();
        if (!finished) REQUIRE(Number(context.Errors.HandledError) == Number(Error::OutOfStringMemory));

        context.Variables->Clear(context);
        context.Heap.Free(ballast);
        REQUIRE(context.Heap.Measure().UsedBlocks == 0);
        context.ClearError();
        CallScriptText(context, "If IntControl(77, 30, 0, 0, 0) Then BinaryFree(987659)");
    }
}

}  // namespace zor
