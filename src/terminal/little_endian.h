// Terminals send and take every multi-byte field little-endian, whatever the
// host is, and with no alignment: fields are read and written byte by byte.
// These are the only byte-order helpers of the library.
#pragma once

#include <cstdint>

namespace tolva {

inline uint16_t LoadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t LoadLe24(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
}

inline uint32_t LoadLe32(const uint8_t* bytes) {
  return LoadLe24(bytes) | uint32_t{bytes[3]} << 24;
}

inline void StoreLe16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace tolva
