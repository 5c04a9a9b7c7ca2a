#include "native/extender_results.h"

#include "native/extender_values.h"
#include "native/extenders.h"
#include "native/flat_arrays.h"

namespace zor {
namespace {

/// Of the forms that a result claims, the first of these counts.
constexpr uint32_t kResultForms[] = {kComValue, kArray, kWideText, kFloat, kInteger, kAnsiText};

/// The record with only the form that counts; its flags are 0 when it has none.
ExtArgRecord SingleForm(ExtArgRecord record) {
    const auto form = std::ranges::find_if(kResultForms, [&](uint32_t each) { return record.Flags & each; });
    if (form != std::end(kResultForms)) {
        record.Flags = *form;
    } else if (record.Flags & ZOR_VALUE_WIDE_IN_INTEGER) {
        record.Pointer = IntToHandle<const void*>(record.Integer);
        record.Flags = kWideText;
    } else {
        record.Flags = 0;
    }
    return record;
}

/// Empty unless the record is a text. That is one that claims none of the other forms, whatever else its flags hold
/// or lack, so a record with no flags at all counts too. One that is flagged kWideText does not.
std::string ErrorTextIn(const InterpreterContext& context, const ExtArgRecord& record) {
    constexpr uint32_t kOtherForms = kComValue | kArray | kWideText | kFloat | kInteger;
    if (record.Flags & kOtherForms) return {};
    if (!(record.Flags & kAnsiText) && (record.Flags & ZOR_VALUE_WIDE_IN_INTEGER)) {
        return ToAnsi(Text<wchar_t>(IntToHandle<const wchar_t*>(record.Integer)), context.Settings.ContextCodePage);
    }
    return Text<char>(static_cast<const char*>(record.Pointer)).str();
}

bool StoreResult(InterpreterContext& context, const ExtenderServices& services, Value& value) {
    auto* result = reinterpret_cast<ValueRecord*>(services.Result);
    if (!result) return false;
    MoveValue(context, value, *result);
    result->SourceIndex = kNoSlot;
    result->SourceTable = kNoTable;
    return true;
}

bool StoreRecord(InterpreterContext& context, const ExtenderServices& services, const ExtArgRecord& given) {
    const ExtArgRecord record = SingleForm(given);
    Value value(context);
    if (IsScriptObject(given) || record.Flags == 0 || ImportValue(context, record, value) != ImportOutcome::Done)
        return false;
    if (!StoreResult(context, services, value)) return false;
    if (record.Flags == kArray) ReleaseUnclaimedArray(context, ArrayIn(record));
    return true;
}

/// Runs `store` for a callback. The extender learns of a failure by the code, the script from the extender.
template <typename Store>
bool Deliver(const ExtenderServices* services, Store store) {
    if (!services || !services->Context) return false;
    InterpreterContext& context = *static_cast<InterpreterContext*>(services->Context);
    const Restore error(context.ErrorNumber, Error::None);
    return Guarded(context, [&] { return store(context); });
}

}  // namespace

extern "C" int32_t __stdcall VevirAnswer(int32_t code, int32_t, ExtenderServices* services, ExtArgRecord* record) {
    const bool delivered = Deliver(services, [&](InterpreterContext& context) {
        if (code >= 0) return record && StoreRecord(context, *services, *record);
        if (ExtenderCall* call = context.State<ExtenderState>().Current)
            call->ErrorText = record ? ErrorTextIn(context, *record) : "";
        return true;
    });
    return delivered ? code : ZOR_FAIL_RESULT_LOST;
}

int32_t __stdcall ExtenderResultV2(int32_t code, int32_t reserved, ExtenderServices* services, ExtArgRecordV2* record) {
    if (!record || (code < 0 && (record->Flags & kArray))) return VevirAnswer(code, reserved, services, nullptr);
    if (!(record->Flags & kArray)) {
        // A failure's record keeps the flags that tell a text from the other forms.
        constexpr uint32_t kCarried = kInteger | kAnsiText | kFloat | kFileHandle | kBinaryHandle;
        const uint32_t flags = code < 0 ? record->Flags & ~ZOR_VALUE_WIDE_IN_INTEGER : record->Flags & kCarried;
        ExtArgRecord scalar{{}, record->Float, record->Integer, flags, record->Pointer, 0};
        return VevirAnswer(code, reserved, services, &scalar);
    }

    const bool delivered = Deliver(services, [&](InterpreterContext& context) {
        const ExtenderCall* call = context.State<ExtenderState>().Current;
        Value array(context);
        return call && call->Arrays && call->Arrays->Build(*record, array) && StoreResult(context, *services, array);
    });
    return delivered ? code : ZOR_FAIL_ARRAY;
}

int32_t __stdcall ExtenderResultV1(int32_t code, int32_t reserved, ExtenderServices* services, int32_t type,
                                   int32_t integer, const char* text) {
    ExtArgRecord record{{}, 0, integer, type == ZOR_V1_INTEGER ? kInteger : kAnsiText, text, 0};
    if (type == ZOR_V1_FLOAT_AS_TEXT) {
        record.Flags = kFloat;
        const bool converted = Deliver(services, [&](InterpreterContext& context) {
            record.Float = TextToFloat(context, Text<char>(text)).value_or(0);
            return !context.Failed();
        });
        if (!converted && code >= 0) return ZOR_FAIL_RESULT_LOST;
    }
    return VevirAnswer(code, reserved, services, &record);
}

}  // namespace zor
