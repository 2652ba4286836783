#include <isa-l/crc.h>

#include <algorithm>

#include "wire/crc32c.h"

namespace tvlink {

uint32_t Crc32c(std::span<const uint8_t> bytes, uint32_t crc) {
  // ISA-L takes and returns the register without the inversions before and
  // after, and an int length: longer spans go in pieces.
  crc = ~crc;
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32_iscsi(const_cast<uint8_t*>(bytes.data() + at), static_cast<int>(n), crc);
    at += n;
  }
  return ~crc;
}

}  // namespace tvlink
