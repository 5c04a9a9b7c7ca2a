#include "base/random.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

namespace zor {

void SeedRandomNumbers() {
    for (;; Sleep(1)) {
        const DWORD tick = GetTickCount();
        const auto seed = tick == 0 ? 1 : static_cast<DWORD>(std::time(nullptr)) % tick;
        if (seed != 1) return std::srand(seed);
    }
}

}  // namespace zor
