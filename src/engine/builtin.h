// How a built-in function gets its handler. A file of handlers ends with a row for each:
//
//     BUILTIN(StrLen, Quiet(ByUnicode<TWINS(DoStrLen)>));
//     BUILTIN(DropWild, Bind<DoDropWild>);
//     BUILTIN(StrCat, Raw(DoStrCat));
//
// The arguments that a script may pass are in resources/keywords.inc. A handler takes the context (if
// it needs it) and then one parameter for each argument:
//
//     int32_t, uint32_t, bool, an enum, a handle such as HWND     an integer argument
//     double                                                      a float
//     Text<char>, Text<wchar_t>                                   a text, converted if need be
//     MyArray&, Value&                                            an array; any value as it came
//     std::optional<any of those but the last two>, Value*        an argument that may be left out
//
// It returns an integer, bool, enum or handle, a double, a string or view of either character type, a
// Value, or nothing (which a script sees as 0). It fails with `return context.Fail(Error::...)`.
#pragma once

#include <tuple>

#include "engine/value.h"

namespace zor {

/// One call of a function, with its arguments converted as its signature asks.
struct Call {
    InterpreterContext& Context;
    Token Function;
    std::span<Value> Arguments;
    Value& Result;
    /// An argument that may be of either kind was UTF-16.
    bool Unicode = false;
};

struct Builtin {
    void (*Handler)(Call&);
    /// It may queue a message or an event for this thread, so the engine pumps right after its line.
    bool MayQueueMessages = true;
};

namespace binding {

template <typename T>
struct Parameter {
    static bool Prepare(Call&, size_t) { return true; }
    static T Read(Call& call, size_t index) {
        const Value& value = call.Arguments[index];
        if constexpr (std::is_same_v<T, double>) {
            return value.Float;
        } else if constexpr (std::is_pointer_v<T>) {
            return IntToHandle<T>(value.Integer);
        } else {
            return static_cast<T>(value.Integer);
        }
    }
};

template <typename Char>
struct Parameter<Text<Char>> {
    static bool Prepare(Call& call, size_t index) { return RequireText<Char>(call.Context, call.Arguments[index]); }
    static Text<Char> Read(Call& call, size_t index) { return TextOf<Char>(call.Context, call.Arguments[index]); }
};

template <>
struct Parameter<Value&> : Parameter<int32_t> {
    static Value& Read(Call& call, size_t index) { return call.Arguments[index]; }
};

template <>
struct Parameter<Value*> : Parameter<int32_t> {
    static Value* Read(Call& call, size_t index) {
        return index < call.Arguments.size() ? &call.Arguments[index] : nullptr;
    }
};

template <>
struct Parameter<MyArray&> : Parameter<int32_t> {
    static MyArray& Read(Call& call, size_t index) { return *call.Arguments[index].Array; }
};

template <typename T>
struct Parameter<std::optional<T>> {
    static bool Prepare(Call& call, size_t index) {
        return index >= call.Arguments.size() || Parameter<T>::Prepare(call, index);
    }
    static std::optional<T> Read(Call& call, size_t index) {
        if (index >= call.Arguments.size()) return std::nullopt;
        return Parameter<T>::Read(call, index);
    }
};

template <typename T>
void StoreResult(Call& call, T result) {
    if (call.Context.Failed()) return;
    if constexpr (std::is_same_v<T, Value>) {
        call.Result = std::move(result);
    } else if constexpr (std::is_floating_point_v<T>) {
        call.Result.SetFloat(result);
    } else if constexpr (std::is_convertible_v<T, View<char>> || std::is_convertible_v<T, View<wchar_t>>) {
        call.Result.SetText(result);
    } else if constexpr (std::is_pointer_v<T>) {
        call.Result.SetInteger(HandleToInt(result));
    } else {
        call.Result.SetInteger(static_cast<int32_t>(result));
    }
}

template <typename... Parameters, typename Handler, size_t... Index>
void Apply(Call& call, Handler handler, std::index_sequence<Index...>) {
    if (!(Parameter<Parameters>::Prepare(call, Index) && ...)) return;
    if constexpr (std::is_void_v<std::invoke_result_t<Handler, Parameters...>>) {
        handler(Parameter<Parameters>::Read(call, Index)...);
    } else {
        StoreResult(call, handler(Parameter<Parameters>::Read(call, Index)...));
    }
}

template <typename Result, typename... Parameters>
void Invoke(Call& call, Result (*handler)(Parameters...)) {
    Apply<Parameters...>(call, handler, std::index_sequence_for<Parameters...>{});
}

template <typename Result, typename... Parameters>
void Invoke(Call& call, Result (*handler)(InterpreterContext&, Parameters...)) {
    const auto withContext = [&](Parameters... arguments) { return handler(call.Context, arguments...); };
    Apply<Parameters...>(call, withContext, std::index_sequence_for<Parameters...>{});
}

}  // namespace binding

/// Calls a typed handler with the arguments of a call. For raw handlers that choose among several.
template <auto Handler>
void Invoke(Call& call) {
    binding::Invoke(call, +Handler);
}

/// A handler that takes the Call itself.
constexpr Builtin Raw(void (*handler)(Call&)) {
    return {handler};
}

template <auto Handler>
constexpr Builtin Bind{Invoke<Handler>};

// The three rules that choose between an ANSI handler and its UTF-16 twin.

template <auto Ansi, auto Wide>
constexpr Builtin ByUnicode{[](Call& call) { call.Unicode ? Invoke<Wide>(call) : Invoke<Ansi>(call); }};

template <auto Ansi, auto Wide>
constexpr Builtin ByPlatform{[](Call& call) { Platform.IsWinNT ? Invoke<Wide>(call) : Invoke<Ansi>(call); }};

template <auto Ansi, auto Wide>
constexpr Builtin ByUnicodeOnNT{
    [](Call& call) { call.Unicode&& Platform.IsWinNT ? Invoke<Wide>(call) : Invoke<Ansi>(call); }};

/// Both forms of a handler template; further template arguments follow the character type.
#define TWINS(handler, ...) handler<char __VA_OPT__(, ) __VA_ARGS__>, handler<wchar_t __VA_OPT__(, ) __VA_ARGS__>

/// Marks a built-in that cannot queue a message. The pump costs more than most of those do.
constexpr Builtin Quiet(Builtin builtin) {
    return {builtin.Handler, false};
}

/// A function keyword that has no such row, or two, fails to link.
#define BUILTIN(name, ...) extern constinit const ::zor::Builtin kBuiltin##name = __VA_ARGS__

/// The row of a built-in function's token; null for any other token. Defined by src/dll.
const Builtin* FindBuiltin(Token token);

/// The call gate: converts the arguments as the keyword's signature asks, and runs its handler.
void CallBuiltin(InterpreterContext& context, Token function, std::span<Value> arguments, Value& result);

}  // namespace zor
