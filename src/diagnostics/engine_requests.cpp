// The IntControl requests that reach into the interpreter itself.
#include <cstring>

#include "base/file_io.h"
#include "base/file_replacement.h"
#include "base/random.h"
#include "base/system_message.h"
#include "diagnostics/dumps.h"
#include "diagnostics/messages.h"
#include "diagnostics/report.h"
#include "diagnostics/trace.h"
#include "engine/errors.h"
#include "engine/functions.h"
#include "engine/int_control.h"
#include "engine/script_text.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "engine/variables.h"
#include "files/script_files.h"
#include "native/binary_buffer.h"

namespace zor {
namespace {

/// No error is stored when the dump cannot be made; the answer says whether it was.
bool WriteHeapToFile(const InterpreterContext& context, Text<char> path) {
    const auto bytes = context.Heap.Bytes();
    FileReplacement<char> replacement(path, ReplacedTraits::Kept, bytes.size(), 0);
    if (!replacement.Fits()) return false;
    OwnedHandle file = replacement.Open();
    return file && WriteFileBytes(file.get(), bytes.data(), bytes.size()) && replacement.Commit(std::move(file));
}

void CallBuffer(IntControlCall& call) {
    const BinarySlot* buffer = GetBinarySlot(call.Context, call.Num2);
    if (!buffer) return;
    if (IsEncodedScript(buffer->Contents())) return void(VerifyEncodedScript(call.Context, "binary buffer"));
    call.Result = CallScriptText(call.Context, std::string(buffer->Contents()));
}

void InternalServices(IntControlCall& call) {
    constexpr int32_t kWriteHeap = 6666, kCallBuffer = 7777;
    InterpreterContext& context = call.Context;
    auto& switches = context.Settings.DebugSwitches;

    if (call.P1.starts_with('1') && call.P2.starts_with('2') && call.P3.starts_with('3') && call.P4.starts_with('4')) {
        const std::string notice = "The ZOR script processor\nVersion " + LoadText(Label::EngineVersion);
        MessageBoxOrLog(context, context.Host.HostWindow, notice, LoadText(Label::ProductDescription),
                        MB_SETFOREGROUND);
    } else if (call.Num1 == kWriteHeap && !call.P2.empty()) {
        if (!WriteHeapToFile(context, call.P2)) call.Answer(0);
    } else if (call.Num1 == kCallBuffer) {
        CallBuffer(call);
    } else if (call.Num1 >= 0 && call.Num1 < std::ssize(switches)) {
        switches[call.Num1] = call.Num2;
        UpdateLookupObservation(context);
    }
}

template <typename Cell>
void AccessCell(IntControlCall& call) {
    enum { kRead, kWrite };
    auto* const address = reinterpret_cast<void*>(uintptr_t{static_cast<uint32_t>(call.Num1)});
    auto cell = static_cast<Cell>(call.Num4);
    if (call.Num3 == kRead) {
        if (!IsReadable(address, sizeof cell)) return call.Fail(Error::MemoryNotReadable);
        std::memcpy(&cell, address, sizeof cell);
        return call.Answer(cell);
    }
    if (call.Num3 != kWrite) return call.Fail(Error::BadMemoryOperation);
    if (!IsWritable(address, sizeof cell)) return call.Fail(Error::MemoryNotWritable);
    std::memcpy(address, &cell, sizeof cell);
}

/// Scripts rely on a BYTE being signed and a WORD not.
void AccessMemory(IntControlCall& call) {
    if (EqualNoCase(call.P2, "BYTE")) return AccessCell<int8_t>(call);
    if (EqualNoCase(call.P2, "WORD")) return AccessCell<uint16_t>(call);
    if (EqualNoCase(call.P2, "LONG")) return AccessCell<int32_t>(call);
    call.Fail(Error::BadMemoryType);
}

void GetMessageText(IntControlCall& call) {
    constexpr int32_t kSystemText = 1, kLatest = -1;
    if (call.Num2 == kSystemText)
        return call.Answer(SystemMessageText(call.Num1 == kLatest ? GetLastError() : call.Num1));
    if (call.Num1 == kLatest) return call.Answer(call.Context.Errors.UserErrorText);
    if (call.Num1 == 0) ForgetLanguage();
    call.Answer(call.Num1 > 0 && call.Num1 <= UINT16_MAX ? LoadText(static_cast<MessageId>(call.Num1)) : "");
}

void GetBufferAddress(IntControlCall& call) {
    const BinarySlot* buffer = FindBinarySlot(call.Context, call.Num1);
    call.Answer(buffer ? BufferAddress(call.Context, *buffer) : 0);
}

void Dump(IntControlCall& call) {
    enum { kFunctions = 1, kLookups = 2, kVariables = 3 };
    if (call.Num1 == kLookups && (call.Num2 == 0 || call.Num2 == 1))
        return SetTraceOption(call.Context, kDumpKeywordLookups, call.Num2);
    if (call.Num1 == kFunctions && IsTracing(call.Context)) return DumpFunctionTable(call.Context);
    if (call.Num1 == kVariables && IsTracing(call.Context)) return DumpVariableTable(call.Context);
    call.Answer(0);
}

void GetReportItem(IntControlCall& call) {
    const auto item = PlainReportItem(call.Context, call.Num1, call.Num2);
    item ? call.Answer(*item) : call.Fail(Error::BadReportItem);
}

void DropFunctions(IntControlCall& call) {
    if (call.Context.Run.UdfDepth != 0) return call.Fail(Error::DropInsideUdf);
    call.Answer(std::ssize(call.Context.Functions));
    DropUdfs(call.Context);
}

void SeedRandom(IntControlCall& call) {
    if (call.Num1 >= 0) std::srand(call.Num1);
    if (call.Num1 == -1) SeedRandomNumbers();
}

void MeasureLargestBlock(IntControlCall& call) {
    VHeap& heap = call.Context.Heap;
    uint32_t fits = 1, tooLarge = 65535;
    while (fits + 1 < tooLarge) {
        const uint32_t size = (fits + tooLarge) / 2;
        const HeapOffset block = heap.Allocate(size);
        heap.Free(block);
        (block ? fits : tooLarge) = size;
    }
    call.Answer(fits);
}

}  // namespace

INT_CONTROL(13, InternalServices);
INT_CONTROL(26, [](IntControlCall&) { ForgetLanguage(); });
INT_CONTROL(32, AccessMemory);
INT_CONTROL(34, GetMessageText);
INT_CONTROL(42, GetBufferAddress);
INT_CONTROL(71, Dump);
INT_CONTROL(77, GetReportItem);
INT_CONTROL(78, DropFunctions);
INT_CONTROL(79, [](IntControlCall& call) { RaiseUserError(call.Context, call.Num1, call.Num2, call.P3); });
INT_CONTROL(81, SeedRandom);
INT_CONTROL(82, SeedRandom);
INT_CONTROL(83, [](IntControlCall& call) { call.Fail(Error::ObsoleteIntControl); });
INT_CONTROL(89, [](IntControlCall& call) {
    call.Answer(Cut<char>(GetVariableText(call.Context, call.P1).value_or(""), kMaxTextLength));
});
INT_CONTROL(90, MeasureLargestBlock);
INT_CONTROL(94, [](IntControlCall& call) { call.Answer(FindScriptFile(call.Context, call.Num1) ? call.Num1 : 0); });
INT_CONTROL(101, [](IntControlCall&) {});

}  // namespace zor
