/*
 * Computes CRC-32C with the processor's CRC32 instruction where sse4.2 is present and with the
 * table-driven form elsewhere; both continue the same chained value.
 */
#include <nmmintrin.h>

#include <cstring>

#include "wire/crc32c.h"

namespace tvlink {
namespace {

// The processor's CRC32 instruction, eight bytes at a time.
__attribute__((target("sse4.2"))) uint32_t Crc32cInstruction(std::span<const uint8_t> bytes,
                                                             uint32_t crc) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  // Inverting again undoes the final inversion of the previous call, so pieces fed in order give
  // the CRC of the whole.
  uint64_t c = ~crc;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    c = _mm_crc32_u64(c, word);
  }
  uint32_t c32 = static_cast<uint32_t>(c);
  for (; n > 0; ++p, --n) c32 = _mm_crc32_u8(c32, *p);
  return ~c32;
}

bool HasInstruction() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
  }();
  return has;
}

}  // namespace

uint32_t Crc32c(std::span<const uint8_t> bytes, uint32_t crc) {
  return HasInstruction() ? Crc32cInstruction(bytes, crc) : Crc32cPortable(bytes, crc);
}

}  // namespace tvlink
