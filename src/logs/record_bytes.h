// Little-endian fields of a log record, read at a byte offset. Records come
// from the terminal as raw bytes with no alignment, so every field is
// assembled byte by byte.
#pragma once

#include <cstdint>

namespace tolva::logs {

inline uint32_t Byte(const uint8_t* record, uint32_t offset) { return record[offset]; }

inline uint32_t Le16(const uint8_t* record, uint32_t offset) {
  return record[offset] | uint32_t{record[offset + 1]} << 8;
}

inline uint32_t Le24(const uint8_t* record, uint32_t offset) {
  return Le16(record, offset) | uint32_t{record[offset + 2]} << 16;
}

inline uint32_t Le32(const uint8_t* record, uint32_t offset) {
  return Le24(record, offset) | uint32_t{record[offset + 3]} << 24;
}

// Bits first..first+count-1 of word.
constexpr uint32_t Bits(uint32_t word, uint32_t first, uint32_t count) {
  return (word >> first) & ((count >= 32 ? 0u : 1u << count) - 1u);
}

// Values handed to the host travel as int32: a 32-bit field keeps its bits.
constexpr int32_t AsHost(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace tolva::logs
