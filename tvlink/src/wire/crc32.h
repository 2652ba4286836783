// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) that closes every
// packet. Sliced by eight: an 8,000,000-byte block is checked once on each side,
// so the plain byte-at-a-time loop would cost more than the socket copy.
#pragma once

#include <cstdint>
#include <span>

namespace tvlink {

// Continues a CRC over more bytes; start with crc = 0.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace tvlink
