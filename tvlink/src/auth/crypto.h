// The two primitives the key check needs, from the platform's own library:
// OpenSSL libcrypto on Linux, BCrypt on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tvlink {

using Mac = std::array<uint8_t, 32>;

// HMAC-SHA256 of `message` under `key`; false when the library failed.
bool HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Mac& out);

// Fills `out` from the system's cryptographic generator.
bool RandomBytes(std::span<uint8_t> out);

}  // namespace tvlink
