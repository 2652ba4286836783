// CRC-32C (Castagnoli, reflected, polynomial 0x82F63B78) that closes every
// packet. An 8,000,000-byte block is checked once on each side, so it runs
// at memory speed: ISA-L on Linux (the processor's CRC32 instruction on
// three interleaved streams, chosen when it runs), the same instruction on
// Windows when the processor has it. Crc32cPortable, the table-driven form
// both fall back to, gives the same value.
#pragma once

#include <cstdint>
#include <span>

namespace tvlink {

// Continues a CRC over more bytes; start with crc = 0.
uint32_t Crc32c(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Crc32cPortable(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace tvlink
