#include "native/data_services.h"

#include "native/extender_results.h"
#include "native/extenders.h"
#include "support/linked_interpreter.h"

namespace {

using namespace zor;
constexpr int32_t kSize = sizeof(ExtArgRecord);

ExtArgRecord Record(uint32_t flags, const void* pointer = nullptr, int32_t integer = 0) {
    return {{}, 0, integer, flags, pointer, 0};
}

struct Session : LinkedInterpreter {
    ExtArgRecord Got{};

    int32_t Get(const std::string& name, int32_t request = ZOR_GET_ANSI) {
        return DllVarHandler(Handle(), name.c_str(), &Got, kSize, request);
    }
    int32_t Set(const std::string& name, ExtArgRecord record) {
        return DllVarHandler(Handle(), name.c_str(), &record, kSize, ZOR_SET);
    }
    int32_t Element(const ExtArgRecord& array, int32_t row, int32_t column, ExtArgRecord record, int32_t request) {
        Got = record;
        return DllArrHandler(Handle(), &array, row, column, 0, 0, 0, &Got, kSize, request);
    }
    int32_t Create(ExtArgRecord& array, std::array<int32_t, 5> sizes) {
        return DllArrayServices(Handle(), &array, kSize, &sizes, sizeof sizes, ZOR_ARRAY_CREATE);
    }
    int32_t Free(ExtArgRecord array) { return DllArrayServices(Handle(), &array, kSize, nullptr, 0, ZOR_ARRAY_FREE); }
    uint32_t TextBlocks() { return Context().Heap.Measure().UsedBlocks; }
};

uint32_t References(const ExtArgRecord& array) {
    return static_cast<const MyArray*>(array.Pointer)->References;
}

}  // namespace

TEST_CASE("native/data_services: variables") {
    Session session;
    session.Run("text = 'abc'\npointer = &text");
    REQUIRE(session.Get("TEXT", ZOR_GET_WIDE) == 0);
    CHECK(session.Got.Flags == kWideText);
    CHECK(std::wstring_view(static_cast<const wchar_t*>(session.Got.Pointer)) == L"abc");
    CHECK(FindVariable(session.Context(), "text")->Flags == kAnyText);

    CHECK(session.Set("text", session.Got) == 16);
    CHECK(session.Set("text", Record(kComValue | kComObject)) == 10);
    CHECK(session.Evaluate("text") == "abc");

    const std::wstring pointer = ToWide(session.Evaluate("pointer"));
    ExtArgRecord both = Record(kAnyText, L"new");
    CHECK(DllVarHandlerW(session.Handle(), pointer.c_str(), &both, kSize, ZOR_SET) == 0);
    CHECK(session.Evaluate("text") == "new");

    const std::string longName(67, 'n');
    CHECK(session.Set(longName, Record(kInteger, nullptr, 7)) == 0);
    CHECK(GetVariableText(session.Context(), longName) == "7");
    CHECK(session.Get(longName.substr(0, 30)) == 7);
    const size_t used = session.Context().Variables->SlotsUsed();
    CHECK(session.Get(longName, ZOR_DELETE) + session.Get(longName, ZOR_DELETE) == 0);
    CHECK(session.Context().Variables->SlotsUsed() == used - 1);

    session.Context().Fail(Error::DivideByZero);
    CHECK(session.Get("") == 2);
    CHECK(session.Get(longName + 'n') == 3);
    CHECK(session.Get("text", 6) == 12);
    CHECK(session.Get("#VAR$PTR#" + std::string(29, '0')) == 13);
    CHECK(DllVarHandler(session.Handle(), "text", &both, kSize - 1, ZOR_SET) == 4);
    CHECK(DllVarHandler(nullptr, "text", &both, kSize, ZOR_SET) == 5);
    CHECK(session.Context().ErrorNumber == Error::DivideByZero);
}

TEST_CASE("native/data_services: an array is freed exactly once") {
    Session session;
    const uint32_t before = session.TextBlocks();
    ExtArgRecord array, text = Record(kAnsiText, "x");
    REQUIRE(session.Create(array, {2, 3}) == 0);
    CHECK(DllArrayServices(session.Handle(), &array, kSize, &text, kSize, ZOR_ARRAY_FILL) == 0);
    CHECK(session.TextBlocks() == before + 6);

    CHECK(session.Set("a", array) + session.Set("a", array) + session.Free(array) == 0);
    CHECK(References(array) == 1);
    CHECK(session.Set("b", array) == 0);
    CHECK(References(array) == 2);
    session.Run("Drop(a, b)");
    CHECK(session.TextBlocks() == before);

    REQUIRE(session.Create(array, {1}) == 0);
    CHECK(session.Element(array, 0, 0, text, ZOR_SET) + session.Free(array) == 0);
    CHECK(session.TextBlocks() == before);
    CHECK(session.Create(array, {2, 0, 3}) == 9);
}

TEST_CASE("native/data_services: elements") {
    Session session;
    session.Run("a = ArrDimension(2, 3)\na[1, 2] = 'last'");
    REQUIRE(session.Get("a") == 0);
    const ExtArgRecord array = session.Got;

    ZorArrayInfo info;
    CHECK(DllArrayServices(session.Handle(), &session.Got, kSize, &info, sizeof info - 1, ZOR_ARRAY_INFO) == 7);
    CHECK(DllArrayServices(session.Handle(), &session.Got, kSize, &info, sizeof info, ZOR_ARRAY_INFO) == 0);
    CHECK((info.Sizes[1] == 3 && info.DimensionCount == 2 && info.ElementCount == 6));

    CHECK(session.Element(array, 1, 5, {}, ZOR_GET_ANSI) == 8);
    CHECK(session.Element(array, 1, 2, array, ZOR_SET) == 13);
    CHECK(session.Element(array, 1, 2, Record(kComValue | kComObject), ZOR_SET) == 14);
    CHECK(DllArrayStringsToUnicode(session.Handle(), &array, kSize) == 0);
    CHECK(session.Element(array, 0, 5, {}, ZOR_GET_AS_STORED) == 0);
    CHECK(session.Got.Flags == kWideText);
    CHECK(DllArraySwapElements(session.Handle(), &array, kSize, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0) == 7);
    CHECK(DllArraySwapElements(session.Handle(), &array, kSize, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0) == 0);
    CHECK(session.Evaluate("a[0, 0]") == "last");
    CHECK(session.Element(array, 0, 0, {}, ZOR_DELETE) == 0);
    CHECK(session.Evaluate("a[0, 0]") == "error 1640");
}

TEST_CASE("native/data_services: buffers and error information") {
    Session session;
    const auto ask = [&](int32_t handle, int32_t value, int32_t request) {
        return DllBinaryServices(session.Handle(), handle, value, request);
    };
    const auto handle = static_cast<int32_t>(ask(0, 4, ZOR_BUFFER_ALLOCATE));
    *reinterpret_cast<char*>(ask(handle, 0, ZOR_BUFFER_ADDRESS)) = 'A';
    CHECK(ask(handle, 4, ZOR_BUFFER_SET_EOD) == 0);
    CHECK(session.Evaluate("BinaryPeekHex(" + IntToText(handle) + ", 0, 4)") == "41000000");
    CHECK(ask(handle, 5, ZOR_BUFFER_SET_EOD) == -7);
    CHECK(ask(handle, -1, ZOR_BUFFER_SET_EOD) == -7);
    CHECK(ask(handle, 0, 7) == -8);
    CHECK(ask(handle, 0, ZOR_BUFFER_FREE) == 0);
    CHECK(ask(handle, 0, ZOR_BUFFER_SIZE) == -2);
    CHECK(ask(0, -1, ZOR_BUFFER_ALLOCATE) == -6);

    CHECK(DllStoreErrorInfo(session.Handle(), "why") == 0);
    CHECK(session.Context().Errors.ExtraErrorInfo == "why");
}

TEST_CASE("native/data_services: results that cannot be stored are refused") {
    Session session;
    Value result(session.Context());
    ExtenderServices services = MakeExtenderServices(session.Context(), &result);
    const auto answer = [&](ExtArgRecord record) { return VevirAnswer(1, 0, &services, &record); };
    for (const uint32_t flags : {0x0, 0x600, 0x100}) CHECK(answer(Record(flags)) == ZOR_FAIL_RESULT_LOST);
    CHECK(answer(Record(kAnsiText, std::string(2 << 20, 'x').c_str())) == ZOR_FAIL_RESULT_LOST);
    CHECK(!session.Context().Failed());

    const OwnedGlobal low(GlobalAlloc(GPTR, 8));
    lstrcpyW(static_cast<wchar_t*>(low.get()), L"ab");
    CHECK(answer(Record(ZOR_VALUE_WIDE_IN_INTEGER, nullptr, HandleToInt(low.get()))) == 1);
    CHECK(result.AsText<wchar_t>() == L"ab");
}
