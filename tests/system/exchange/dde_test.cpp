#include "system/exchange/dde.h"

#include "support/linked_interpreter.h"

namespace zor {
namespace {

/// A server on this thread. It keeps what is poked, and gives it back once, without a terminator.
struct Server {
    static inline DWORD Instance;
    static inline std::string Kept;

    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ, HSZ item, HDDEDATA data, ULONG_PTR,
                                      ULONG_PTR) {
        if (type == XTYP_CONNECT) return IntToHandle<HDDEDATA>(TRUE);
        if (type == XTYP_POKE) {
            Kept = reinterpret_cast<const char*>(DdeAccessData(data, nullptr));
            DdeUnaccessData(data);
            return IntToHandle<HDDEDATA>(DDE_FACK);
        }
        if (type != XTYP_REQUEST || Kept.empty()) return nullptr;
        std::string text = std::exchange(Kept, "");
        return DdeCreateDataHandle(Instance, reinterpret_cast<BYTE*>(text.data()), text.size(), 0, item, format, 0);
    }

    Server() {
        Instance = 0;
        DdeInitializeA(&Instance, Callback, APPCLASS_STANDARD, 0);
        DdeNameService(Instance, DdeCreateStringHandleA(Instance, "ZorServer", CP_WINANSI), nullptr, DNS_REGISTER);
    }
    ~Server() { DdeUninitialize(Instance); }
};

TEST_CASE("system/exchange: DDE pokes, requests, ten channels and a server that hangs up") {
    const Server server;
    LinkedInterpreter script;
    REQUIRE(script.Evaluate("DdeInitiate('ZorServer', 'first')") == "1");
    CHECK(script.Evaluate("DdePoke(1, 'item', 'sixteen letters.') : DdeRequest(1, 'item')") == "1sixteen letters.");
    CHECK(script.Evaluate("DdeRequest(1, 'item')") == "***NACK***");

    CHECK(script.Evaluate("last", "For i = 2 To 10\nlast = DdeInitiate('ZorServer', i)\nNext") == "10");
    CHECK(script.Run("DdeInitiate('ZorServer', 'more')") == 3138);

    const HCONV third = DdeConversationOf(script.Context(), 3);
    ClientCallback(XTYP_XACT_COMPLETE, 0, third, nullptr, nullptr, nullptr, 0, 0);
    CHECK(DdeConversationOf(script.Context(), 3) == third);
    ClientCallback(XTYP_DISCONNECT, 0, third, nullptr, nullptr, nullptr, 0, 0);
    CHECK(script.Run("DdeExecute(3, 'x')") == 3139);
    CHECK(script.Evaluate("DdeInitiate('ZorServer', 'again')") == "3");
}

TEST_CASE("system/exchange: only an open DDE channel keeps its names") {
    LinkedInterpreter script;
    // A string handle is an atom of the process.
    CHECK(script.Evaluate("DdeInitiate('ZorNobody', 'lost topic')") == "0");
    CHECK(FindAtomA("ZorNobody") + FindAtomA("lost topic") == 0);
    const Server server;
    CHECK(script.Evaluate("DdeInitiate('ZorServer', 'kept topic')") == "1");
    CHECK(FindAtomA("kept topic") != 0);
}

}  // namespace
}  // namespace zor
