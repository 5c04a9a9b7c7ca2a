// The seed of the C library's generator, which is the one that scripts draw from.
#pragma once

namespace zor {

/// Seeds it from the clock.
void SeedRandomNumbers();

}  // namespace zor
