// Fields of a log record beyond its bytes: bit ranges of a word, and the
// int32 a host receives. The bytes themselves are read with
// terminal/little_endian.h.
#pragma once

#include <cstdint>

namespace tolva::logs {

// Bits first..first+count-1 of word.
constexpr uint32_t Bits(uint32_t word, uint32_t first, uint32_t count) {
  return (word >> first) & ((count >= 32 ? 0u : 1u << count) - 1u);
}

// Values handed to the host travel as int32: a 32-bit field keeps its bits.
constexpr int32_t AsHost(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace tolva::logs
