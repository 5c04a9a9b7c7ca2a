// An interpreter made of the objects that the unit tests link, and not of the DLL. A test can therefore
// look into its context, and the seams that it replaces apply. It starts in log mode.
#pragma once

#include <doctest.h>

#include "engine/variables.h"

extern "C" ZorDoDaDllInit DoDaDllInit;
extern "C" ZorProcessDaBatBuffer ProcessDaBatBuffer;

class LinkedInterpreter {
public:
    LinkedInterpreter() {
        REQUIRE(DoDaDllInit(nullptr, Handle(), 0, ZOR_OP_INITIALISE, 0, "Test", nullptr) == ZOR_INITIALISED);
        const auto table = reinterpret_cast<uintptr_t>(table_.get());
        REQUIRE(DoDaDllInit(Window(), Handle(), table, ZOR_OP_BIND_TABLE, kVariables, "Test", "TEST.INI"));
        const auto heap = reinterpret_cast<uintptr_t>(heap_.data());
        REQUIRE(DoDaDllInit(nullptr, Handle(), heap, ZOR_OP_BIND_HEAP, heap_.size(), nullptr, nullptr));
        Context().Settings.LogMode = 1;
    }
    ~LinkedInterpreter() { DoDaDllInit(nullptr, Handle(), 0, ZOR_OP_TEAR_DOWN, 0, nullptr, nullptr); }

    HGLOBAL Handle() const { return block_.get(); }
    HWND Window() const { return window_.get(); }
    zor::InterpreterContext& Context() const { return *context_.get(); }

    /// The error that ended the script, or 0.
    int32_t Run(std::string_view script) {
        const zor::OwnedGlobal text(GlobalAlloc(GHND, script.size() + 1));
        script.copy(zor::LockedGlobal<char>(text.get()).get(), script.size());
        REQUIRE(ProcessDaBatBuffer(Window(), Handle(), text.get(), nullptr, nullptr));
        return Number(Context().RunErrorNumber);
    }

    /// The expression's value as text, or "error" and a number. `before` is lines to run first.
    std::string Evaluate(const std::string& expression, const std::string& before = "") {
        if (const int32_t error = Run(before + "\nanswer = " + expression)) return "error " + zor::IntToText(error);
        return zor::GetVariableText(Context(), "answer").value_or("no value");
    }

private:
    static constexpr size_t kVariables = 500, kHeapSize = 1 << 20;

    const zor::OwnedWindow window_{
        CreateWindowA("STATIC", "Test host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr)};
    const zor::OwnedGlobal block_{GlobalAlloc(GHND, ZOR_CONTEXT_SIZE)};
    const zor::OwnedGlobal table_{GlobalAlloc(GHND, kVariables* ZOR_VARIABLE_RECORD_SIZE)};
    const zor::LockedGlobal<zor::InterpreterContext> context_{block_.get()};
    std::vector<char> heap_ = std::vector<char>(kHeapSize);
};
