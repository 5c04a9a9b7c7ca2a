// The unit tests' main. They link the DLL's objects, and can also load the DLL itself (host/interpreter.h).
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>

#include "base/platform.h"

int main(int count, char** arguments) {
    zor::InitPlatform();
    return doctest::Context(count, arguments).run();
}
