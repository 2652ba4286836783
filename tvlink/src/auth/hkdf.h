// HKDF-SHA256 (RFC 5869) over the platform's HMAC: the same code on both
// platforms, as BCrypt under wine has no HKDF of its own.
#pragma once

#include <cstdint>
#include <span>

#include "auth/crypto.h"

namespace tvlink {

bool HkdfExtract(std::span<const uint8_t> salt, std::span<const uint8_t> input, Mac& prk);
// Fills `out` (at most 255 * 32 bytes); false when the library failed.
bool HkdfExpand(const Mac& prk, std::span<const uint8_t> info, std::span<uint8_t> out);

}  // namespace tvlink
