/*
 * Multiplies in 64 bits so the product cannot overflow, rounds the magnitude, then puts the sign
 * back.
 */
#include <cstdlib>
#include <limits>

#include "platform/mul_div.h"

namespace tolva::platform {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t divisor = c;
  // Adding half the divisor rounds to nearest: 7 × 1 ÷ 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
  const int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
  const int64_t result = (product < 0) != (divisor < 0) ? -magnitude : magnitude;
  // Windows answers -1 below -(2^31 - 1) too.
  if (result > std::numeric_limits<int32_t>::max() ||
      result < -std::numeric_limits<int32_t>::max()) {
    return -1;
  }
  return static_cast<int32_t>(result);
}

}  // namespace tolva::platform
