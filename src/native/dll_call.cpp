// DllCall: any exported function of any DLL. It reads its own arguments, each a type word, a colon and
// an expression.
#include "base/paths.h"
#include "engine/evaluator.h"
#include "engine/services.h"
#include "engine/texts.h"
#include "native/binary_buffer.h"
#include "native/call_thunk.h"
#include "native/dll_load.h"

namespace zor {
namespace {

constexpr size_t kLongestDllName = 259, kLongestEntryName = 127;

enum class Convention { Stdcall, Cdecl };
enum class NativeType { Word, Long, Ansi, Wide, Double, Buffer, Null, Void };
enum Place { kAsArgument = 1, kAsResult = 2 };

constexpr struct {
    std::string_view Word;
    NativeType Type;
    int Places;
} kTypeWords[] = {
    {"word", NativeType::Word, kAsArgument | kAsResult},
    {"long", NativeType::Long, kAsArgument | kAsResult},
    {"lpstr", NativeType::Ansi, kAsArgument | kAsResult},
    {"lpwstr", NativeType::Wide, kAsArgument | kAsResult},
    {"double", NativeType::Double, kAsArgument | kAsResult},
    {"lpbinary", NativeType::Buffer, kAsArgument},
    {"lpnull", NativeType::Null, kAsArgument},
    {"void", NativeType::Void, kAsResult},
};

struct Argument {
    NativeType Type;
    Value Content;
};

/// A call as the script wrote it.
struct WrittenCall {
    std::string Dll, Entry;
    NativeType ResultType = NativeType::Void;
    std::vector<Argument> Arguments;
};

bool ReadTypeWord(InterpreterContext& context, Place place, NativeType& type) {
    if (!NextWord(context)) return false;
    for (const auto& row : kTypeWords) {
        if (!(row.Places & place) || !EqualNoCase(context.Tokens.Spelling(), row.Word)) continue;
        type = row.Type;
        return true;
    }
    return context.Fail(place == kAsResult ? Error::DllCallReturnType : Error::DllCallArgumentType);
}

bool ReadColonAndValue(InterpreterContext& context, Value& value) {
    if (!NextToken(context)) return false;
    if (!context.Tokens.Is(Token::Colon)) return context.Fail(Error::DllCallColonMissing);
    return NextExpression(context, value);
}

bool AtEndOfArgument(const TokenState& tokens) {
    return tokens.Is(Token::Comma) || tokens.Is(Token::CloseParen);
}

bool ReadDllName(InterpreterContext& context, WrittenCall& call) {
    const TokenState& tokens = context.Tokens;
    Value name(context);
    if (!NextToken(context)) return false;
    if (!tokens.Is(Token::CloseParen) && !ProcessSubExpression(context, name)) return false;
    if (tokens.Is(Token::CloseParen)) return context.Fail(Error::DllCallTooFewArguments);
    if (!tokens.Is(Token::Comma) || !ValueToString(context, name)) return context.Fail(Error::BadDllName);
    call.Dll = Cut(name.AsText<char>(), kLongestDllName);
    return true;
}

bool ReadEntry(InterpreterContext& context, WrittenCall& call) {
    Value name(context);
    if (!ReadTypeWord(context, kAsResult, call.ResultType) || !ReadColonAndValue(context, name)) return false;
    if (!AtEndOfArgument(context.Tokens) || !ValueToString(context, name)) return context.Fail(Error::BadDllEntry);
    call.Entry = Cut(name.AsText<char>(), kLongestEntryName);
    return true;
}

/// A text that spells a float is rounded like the float itself.
bool RoundToInteger(InterpreterContext& context, Value& value) {
    return ValueToInteger(context, value) || (ValueToFloat(context, value) && ValueToInteger(context, value));
}

bool ConvertArgument(InterpreterContext& context, NativeType type, Value& value) {
    switch (type) {
        case NativeType::Word: return RoundToInteger(context, value) || context.Fail(Error::DllCallNotAWord);
        case NativeType::Long: return RoundToInteger(context, value) || context.Fail(Error::DllCallNotALong);
        case NativeType::Ansi: return ValueToString(context, value) || context.Fail(Error::DllCallNotAText);
        case NativeType::Wide: return ValueToUnicode(context, value) || context.Fail(Error::DllCallNotAText);
        case NativeType::Double: return ValueToFloat(context, value) || context.Fail(Error::DllCallNotADouble);
        case NativeType::Buffer:
            return GetBinarySlot(context, ValueToInteger(context, value) ? value.Integer : 0) != nullptr;
        default: return true;
    }
}

bool ReadArgument(InterpreterContext& context, WrittenCall& call) {
    if (call.Arguments.size() == NativeCall::kMaxArguments) return context.Fail(Error::DllCallTooManyArguments);
    auto& [type, value] = call.Arguments.emplace_back(Argument{NativeType::Null, Value(context)});
    if (!ReadTypeWord(context, kAsArgument, type)) return false;
    if (!(type == NativeType::Null ? NextToken(context) : ReadColonAndValue(context, value))) return false;
    if (!AtEndOfArgument(context.Tokens)) return context.Fail(Error::DllCallPunctuation);
    return ConvertArgument(context, type, value);
}

/// The current token is '(' before and ')' after.
bool ReadCall(InterpreterContext& context, WrittenCall& call) {
    if (!ReadDllName(context, call) || !ReadEntry(context, call)) return false;
    while (context.Tokens.Is(Token::Comma)) {
        if (!ReadArgument(context, call)) return false;
    }
    return true;
}

bool Push(InterpreterContext& context, const Argument& argument, NativeCall& native) {
    const Value& value = argument.Content;
    const auto pushAddress = [&](const void* address) { native.AddWord(reinterpret_cast<uintptr_t>(address)); };
    switch (argument.Type) {
        case NativeType::Word: native.AddWord(LOWORD(value.Integer)); break;
        case NativeType::Long: pushAddress(IntToHandle<void*>(value.Integer)); break;
        case NativeType::Ansi: pushAddress(context.Heap.At<char>(value.AnsiText)); break;
        case NativeType::Wide: pushAddress(context.Heap.At<wchar_t>(value.WideText)); break;
        case NativeType::Double: native.AddDouble(value.Float); break;
        case NativeType::Buffer:
            // Looked up again: the expression of a later argument may have freed it.
            if (const BinarySlot* buffer = GetBinarySlot(context, value.Integer)) pushAddress(buffer->Data);
            break;
        default: pushAddress(nullptr);
    }
    return !context.Failed();
}

/// A file is loaded into `loaded`; a handle text names a module that someone else keeps.
HMODULE OpenModule(InterpreterContext& context, const std::string& name, OwnedModule& loaded) {
    std::optional<HMODULE> module = ModuleOfHandleText(name);
    if (!module) {
        if (!FileExists<char>(name)) return context.Fail(Error::DllNotFound);
        loaded.reset(LoadLibraryA(name.c_str()));
        module = loaded.get();
    }
    if (!*module) return context.Fail(Error::DllNotLoadable);
    return *module;
}

void ReportStackMismatch(InterpreterContext& context, const NativeCall& native) {
    const auto describe = [](MessageId label, uintptr_t pointer) {
        const auto number = static_cast<long>(pointer);
        return LoadText(label) + Format(": %ld <%lx>", number, number);
    };
    const std::string text = describe(Label::OldStackPointer, native.StackBefore) + ' ' +
                             describe(Label::NewStackPointer, native.StackAfter);
    MessageBoxOrLog(context, context.Host.HostWindow, text, LoadText(Label::BadParameterList), MB_SETFOREGROUND);
    context.Fail(Error::DllCallStack);
}

void StoreNativeResult(NativeType type, const NativeCall& native, Value& result) {
    switch (type) {
        case NativeType::Word: result.SetInteger(LOWORD(native.Result)); break;
        case NativeType::Long: result.SetInteger(static_cast<int32_t>(native.Result)); break;
        case NativeType::Ansi: result.SetText(Text<char>(reinterpret_cast<const char*>(native.Result))); break;
        case NativeType::Wide: result.SetText(Text<wchar_t>(reinterpret_cast<const wchar_t*>(native.Result))); break;
        case NativeType::Double: result.SetFloat(native.FloatResult); break;
        default: break;
    }
}

template <Convention convention>
void DoDllCall(Call& call) {
    InterpreterContext& context = call.Context;
    WrittenCall written;
    if (!ReadCall(context, written)) return;

    NativeCall native;
    for (const Argument& argument : written.Arguments) {
        if (!Push(context, argument, native)) return;
    }
    OwnedModule loaded;
    const HMODULE module = OpenModule(context, written.Dll, loaded);
    if (!module) return;
    native.Function = FindFunction<void>(module, written.Entry.c_str());
    if (!native.Function) return void(context.Fail(Error::DllEntryNotFound));

    CallThroughThunk(&native);
    context.Settings.DllLastError = static_cast<int32_t>(GetLastError());
    if (convention == Convention::Stdcall && native.StackAfter != native.StackBefore)
        return ReportStackMismatch(context, native);
    StoreNativeResult(written.ResultType, native, call.Result);
}

}  // namespace

BUILTIN(DllCall, Raw(DoDllCall<Convention::Stdcall>));
BUILTIN(DllCallCdecl, Raw(DoDllCall<Convention::Cdecl>));

}  // namespace zor
