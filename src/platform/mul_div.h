// a × b ÷ c rounded to the nearest whole number, as fonts scale points to
// pixels: Windows' MulDiv there, our own of the same rule on Linux.
#pragma once

#include <cstdint>

namespace tolva::platform {

// Halves round away from zero; -1 when c is 0 or the result leaves 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace tolva::platform
