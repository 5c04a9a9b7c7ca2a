// Random numbers, from the C library's generator, which start-up and IntControl 81 seed.
#include <cstdlib>

#include "engine/builtin.h"

namespace zor {
namespace {

/// Scripts that set the seed rely on the exact sequence.
int32_t DoRandom(int32_t highest) {
    constexpr int kBitsPerDraw = 15;
    static_assert(RAND_MAX == (1 << kBitsPerDraw) - 1);
    if (highest < 1) return 0;

    uint32_t bits = 0;
    for (int draw = 0; draw < 3; ++draw) bits |= static_cast<uint32_t>(std::rand()) << draw * kBitsPerDraw;
    const int64_t dividend = int64_t{static_cast<int32_t>(bits)} & INT64_MAX;
    return static_cast<int32_t>(dividend % (int64_t{highest} + 1));
}

}  // namespace

BUILTIN(Random, Quiet(Bind<DoRandom>));

}  // namespace zor
