// Seeded random choices for tests that play a peer answering at random: the
// same seed gives the same run, so a failure names the seed that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testing_support {

class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  // 0 .. n-1.
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine_); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  uint32_t Word() { return static_cast<uint32_t>(engine_()); }
  template <typename T, size_t N>
  T Pick(const T (&values)[N]) {
    return values[Below(N)];
  }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; i += 4) {
      const uint32_t w = Word();
      for (size_t k = 0; k < 4 && i + k < n; ++k) b[i + k] = static_cast<uint8_t>(w >> (8 * k));
    }
    return b;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace testing_support
