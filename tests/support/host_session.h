// An interpreter in the real DLL, for tests that act as its host.
#pragma once

#include <doctest.h>

#include "interpreter.h"

struct HostSession {
    std::string Printed;  // each Echo in the ANSI code page, and a '|' after it
    std::function<void()> OnEcho;
    std::unique_ptr<zorhost::Interpreter> Host;

    /// A smaller heap than the console host's: the tests hold several interpreters at once, and an emulated
    /// 32-bit process has little address space left after the many earlier tests of the same process.
    static zorhost::Interpreter::Options TestOptions() {
        zorhost::Interpreter::Options options;
        options.HeapReserve = 32 << 20;
        return options;
    }

    explicit HostSession(const zorhost::Interpreter::Options& options = TestOptions()) {
        const auto print = [this](std::wstring_view text) {
            Printed.append(zorhost::Narrow(text)).append("|");
            if (OnEcho) OnEcho();
        };
        Host = zorhost::Interpreter::Create(print, options);
        REQUIRE(Host.get());
    }

    zorhost::Outcome Run(std::string_view script) { return Host->Run(script, "C:\\script.qrt"); }

    template <typename Function>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(Host->Module(), name)));
    }
};

/// Lets ObjectCreate make the classes of fixtures/com_fixture.cpp, such as ZorTest.Probe, in this process.
inline void RegisterComFixture() {
    const HMODULE server = LoadLibraryA("com_fixture.dll");
    REQUIRE(server);
    reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(server, "RegisterFixtureClasses")))();
}
