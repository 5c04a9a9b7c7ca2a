// Calls into the host's callback.
#include "engine/builtin.h"
#include "engine/services.h"

namespace zor {

extern "C" int32_t __stdcall VevirAnswer(int32_t code, int32_t, ExtenderServices* services, ExtArgRecord* answer) {
    Value& result = *static_cast<Value*>(static_cast<ValueRecord*>(services->Result));
    if (answer->Flags & kInteger) result.SetInteger(answer->Integer);
    if (answer->Flags == kAnsiText) result.SetText(Text<char>(static_cast<const char*>(answer->Pointer)));
    return code;
}

bool CallExtenderFunction(InterpreterContext& context, Token token, Value& result, const FiveTexts& texts) {
    const HostBinding& host = context.Host;
    if (!host.Callback) return true;

    ExtArgRecord arguments[5]{}, scratch{};
    for (size_t index = 0; index < texts.size(); ++index) {
        arguments[index].Flags = kAnsiText;
        arguments[index].Pointer = texts[index];
    }
    ExtenderServices services{};
    services.Context = &context;
    services.Result = static_cast<ValueRecord*>(&result);
    const auto request =
        IsHostToken(token) ? static_cast<int32_t>(token - Token::FirstHost) : static_cast<int32_t>(token);
    return host.Callback(host.HostWindow, host.Module, ZOR_EXTENDER_MAGIC, request, VevirAnswer, &services, nullptr,
                         arguments, 5, &scratch) >= 0;
}

void CallExtenderFunction(Call& call) {
    FiveTexts texts{};
    for (size_t index = 0; index < std::min(texts.size(), call.Arguments.size()); ++index) {
        texts[index] = call.Arguments[index].AsText<char>().c_str();
    }
    CallExtenderFunction(call.Context, call.Function, call.Result, texts);
}

}  // namespace zor
