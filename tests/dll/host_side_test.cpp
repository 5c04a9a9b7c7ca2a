// What a host with a callback of its own sees: hooks, options and the engine's exported helpers.
#include <span>

#include "base/owners.h"
#include "support/host_session.h"
#include "support/scratch_file.h"

namespace {

struct HookedHost : HostSession {
    enum { kPoll = -1, kCall = -4, kFileChange = -5, kReadsItself = 0 };

    /// Gives the callback's result.
    std::function<int32_t(int32_t request, const ExtArgRecord* arguments)> OnRequest;
    const zor::LockedGlobal<char> Context{Host->ContextHandle()};

    /// Gives the error that ended the script.
    intptr_t RunHooked(std::string_view script, int hooks = 0) {
        constexpr uint32_t kVariadic = 0xFF;
        // An integer, an ANSI text, a float, a COM value, a UTF-16 text and any value.
        constexpr uint64_t kTyped = ZOR_ARG_INTEGER | ZOR_ARG_ANSI << 4 | ZOR_ARG_FLOAT << 8 | ZOR_ARG_COM << 12 |
                                    ZOR_ARG_WIDE << 16 | uint64_t{ZOR_ARG_ANY} << 20;
        static constexpr KeywordRecord kKeywords[] = {{1000, ZOR_KEYWORD_FUNCTION, 0, kVariadic, 3, "own"},
                                                      {1001, ZOR_KEYWORD_FUNCTION, 0, kVariadic, 11, "itemizenull"},
                                                      {1002, ZOR_KEYWORD_FUNCTION, 0, kVariadic, 12, "itemizenull2"},
                                                      {1003, ZOR_KEYWORD_FUNCTION, 0, kVariadic, 10, "intcontrol"},
                                                      {1004, ZOR_KEYWORD_FUNCTION, kTyped, 6, 5, "typed"},
                                                      {}};
        const zor::OwnedGlobal text(GlobalAlloc(GHND, script.size() + 1));
        script.copy(zor::LockedGlobal<char>(text.get()).get(), script.size());

        current_ = this;
        Host->Request(ZOR_SET_HOOKS, nullptr, nullptr, hooks);
        Host->Request(ZOR_SET_SCRIPT_FILE, "C:\\main.qrt");
        REQUIRE(Export<ZorProcessDaBatBuffer>("ProcessDaBatBuffer")(Host->Window(), Host->ContextHandle(), text.get(),
                                                                    Callback, kKeywords));
        Host->Request(ZOR_SET_HOOKS);
        return Host->Request(ZOR_GET_RUN_ERROR);
    }

    void SetOptions(int options) { Host->Request(ZOR_SET_OPTIONS, nullptr, nullptr, options); }

    /// Answers the request that the callback is handling with a text.
    int32_t AnswerText(const char* text) const {
        ExtArgRecord result{};
        result.Flags = ZOR_VALUE_ANSI;
        result.Pointer = const_cast<char*>(text);
        return answer_(0, 0, services_, &result);
    }

    std::string Variable(const char* name) const {
        char text[64] = "";
        Host->Request(ZOR_GET_VARIABLE, name, text, sizeof text);
        return text;
    }

    /// The text and `count` of the numbers that a request carries.
    static std::string Describe(const ExtArgRecord* arguments, int first, int count) {
        std::string text = static_cast<const char*>(arguments[0].Pointer);
        for (const ExtArgRecord& number : std::span(arguments + first, count))
            text += ' ' + std::to_string(reinterpret_cast<intptr_t>(number.Pointer));
        return text + '|';
    }

private:
    static int32_t __stdcall Callback(HWND, HINSTANCE, uint32_t, int32_t request, ZorAnswer* answer,
                                      ExtenderServices* services, uintptr_t*, ExtArgRecord* arguments, int32_t,
                                      ExtArgRecord*) {
        current_->answer_ = answer;
        current_->services_ = services;
        return current_->OnRequest(request, arguments);
    }

    static inline HookedHost* current_;
    ZorAnswer* answer_ = nullptr;
    ExtenderServices* services_ = nullptr;
};

}  // namespace

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: the line hook tells offset, last assignment and skipping, and can stop") {
    SetOptions(0);
    OnRequest = [&](int32_t, const ExtArgRecord* arguments) {
        Printed += Describe(arguments, 2, 3);
        return Printed.ends_with("2 59 1 0|") ? ZOR_FAIL_STOPPED : 0;
    };
    CHECK(RunHooked("#DefineFunction F()\nb=2\n#EndFunction\na=F()\n;\nIf 0\nc=\nEndIf\nd=1/0", ZOR_HOOK_LINE) ==
          ZOR_CODE_STOPPED);
    CHECK(Printed == "2 37 65535 0|3 20 65535 0|2 45 1 0|2 50 1 1|2 53 1 1|2 59 1 0|");
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: a poll follows every line, and cannot move the current directory") {
    int polls = 0;
    OnRequest = [&](int32_t request, const ExtArgRecord* arguments) {
        polls += request == kPoll && Describe(arguments, 1, 0) == "1|";
        SetCurrentDirectoryA("C:\\windows\\system32");
        return 0;
    };
    CHECK(RunHooked("For i = 1 To 50\nNext\nIf StrIndexNc(DirGet(), 'system32', 1, 0) Then x = 1 / 0", ZOR_HOOK_POLL) ==
          0);
    CHECK(polls > 100);
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: calls and file changes, and #include as a Call") {
    const ScratchFile library("C:\\library.qrt",
                              "#DefineFunction F()\nx = 1 / 0\n#EndFunction\nCall('C:\\inner.qrt', '')");
    const ScratchFile inner("C:\\inner.qrt", "x = 1");
    OnRequest = [&](int32_t request, const ExtArgRecord* arguments) {
        Printed += request == kCall ? "call " + Describe(arguments, 1, 2) : Describe(arguments, 1, 1);
        return 0;
    };

    SetOptions(ZOR_OPTION_CALL_INCLUDES);
    CHECK(RunHooked("name = 'library'\n#include `%name%.qrt` ", ZOR_HOOK_CALL) == 0);
    CHECK(std::exchange(Printed, "") ==
          "call C:\\library.qrt 1 1|call C:\\inner.qrt 2 1|call C:\\inner.qrt 2 0|call C:\\library.qrt 1 0|");
    CHECK(RunHooked("Call('C:\\inner.qrt', '')\nF()", ZOR_HOOK_FILE) == ZOR_CODE_FROM_FUNCTION);
    CHECK(Printed == "C:\\inner.qrt 1|C:\\main.qrt 0|C:\\library.qrt 1|C:\\main.qrt -1|");

    SetOptions(0);
    CHECK(RunHooked("#include library.qrt") == 3054);
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: a function reads its own arguments through the exports") {
    const auto step = [&](const char* name) { Export<ZorTokenStep>(name)(Context.get()); };
    const auto evaluate = [&] {
        ZorValueRecord record;
        step("get_token");
        Export<ZorProcessSubExpression>("ProcessSubExpression")(Context.get(), &record, 0);
        return record.Value.Integer;
    };
    OnRequest = [&](int32_t, const ExtArgRecord*) {
        step("get_string_token");  // no expression, and no keyword
        step("get_token");         // the comma
        step("get_token");
        step("putback");  // over a string that is written longer than it is
        CHECK(evaluate() == 1);
        CHECK(evaluate() == 42);

        auto* find = Export<ZorFindVar>("find_var");
        CHECK(find(Context.get(), "SIX", 0) == 1);
        CHECK(find(Context.get(), "absent", 0) == 0xFFFF);
        return 0;
    };
    CHECK(RunHooked("six = 6\nOwn(1if, 'a''b' == `a'b`, six * 7)") == 3051);
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: blocks of the string heap") {
    auto* allocate = Export<ZorVMalloc>("VMalloc");
    const uint32_t block = allocate(Context.get(), 100);
    REQUIRE(block != 0);
    Export<ZorVFree>("VFree")(Context.get(), block);
    CHECK(allocate(Context.get(), 100) == block);
    CHECK(allocate(Context.get(), 0xFFFFFFF8) == 0);
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: an empty mask lists what the host's user has selected") {
    enum { kItemizeNull = 1, kItemizeNullWithPaths = 2 };
    std::string asked;
    OnRequest = [&](int32_t request, const ExtArgRecord* arguments) {
        asked += std::to_string(request) + ' ' + Describe(arguments, 1, 0);
        if (request == kItemizeNullWithPaths) return AnswerText("C:\\a.txt");
        return AnswerText(Describe(arguments, 1, 0) == "0|" ? "a.txt|b.txt" : "sub");
    };
    CHECK(RunHooked("files = FileItemize('')\nfolders = DirItemize('')\npaths = FileItemPath('')\n"
                    "kind = VarType(files)") == 0);
    CHECK(asked == "1 0|1 1|2 0|");
    CHECK(Variable("files") == "a.txt|b.txt");
    CHECK(Variable("folders") == "sub");
    CHECK(Variable("paths") == "C:\\a.txt");
    CHECK(Variable("kind") == "128");
}

TEST_CASE_FIXTURE(HookedHost, "dll/host_side: IntControl hands the requests that it has no case for to the host") {
    OnRequest = [&](int32_t request, const ExtArgRecord* arguments) {
        Printed += std::to_string(request) + ":";
        for (const ExtArgRecord& text : std::span(arguments, 5))
            Printed += ' ' + std::string(static_cast<const char*>(text.Pointer));
        Printed += '|';
        return AnswerText("answered");
    };
    CHECK(RunHooked("a = IntControl(2, 'x', 7, '', 'z')\nb = IntControl(102, 0, 0, 0, 0) : IntControl(0, 0, 0, 0, 0)\n"
                    "c = IntControl(55, 0, 0, 0, 0) : IntControl(5, 0, 0, 0, 0)") == 0);
    CHECK(Printed == "3: 2 x 7  z|3: 102 0 0 0 0|3: 0 0 0 0 0|3: 55 0 0 0 0|");
    CHECK(Variable("a") == "answered");
    CHECK(Variable("b") == "answeredanswered");
    CHECK(Variable("c") == "answered0");
}

TEST_CASE_FIXTURE(HookedHost,
                  "dll/host_side: a function's numbers and ANSI texts come as ever, its UTF-16 codes as UTF-16") {
    OnRequest = [&](int32_t, const ExtArgRecord* arguments) {
        const auto text = [](const ExtArgRecord& argument, bool wide) {
            if (!argument.Pointer) return std::string("-");
            return wide ? zorhost::Narrow(static_cast<const wchar_t*>(argument.Pointer))
                        : std::string(static_cast<const char*>(argument.Pointer));
        };
        for (int index = 0; index < 6; ++index)
            Printed += std::to_string(arguments[index].Flags) + ':' + text(arguments[index], index >= 4) + ' ';
        Printed += '|';
        return 0;
    };
    CHECK(RunHooked("w = ChrStringToUnicode('12')\nTyped(w, w, w, w, w, w)\nTyped(12, 12, 1.5, 12, 'ab', 7)") == 0);
    CHECK(Printed == "131:12 130:12 162:12 512:- 128:12 128:12 |1:- 3:12 32:- 512:- 130:ab 1:- |");
}
