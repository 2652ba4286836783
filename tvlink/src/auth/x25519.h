// X25519 in portable C++, written from RFC 7748 (section 5: the Montgomery
// ladder, constant time, field elements in five 51-bit limbs). The Windows
// build uses it because BCrypt under wine offers no secret agreement and no
// Curve25519; the Linux build uses OpenSSL and checks this one against it.
#pragma once

#include <cstdint>

namespace tvlink {

// out = X25519(scalar, u): the scalar is clamped and the top bit of u
// masked, as RFC 7748 says. Each argument is 32 bytes, little-endian.
void X25519(uint8_t out[32], const uint8_t scalar[32], const uint8_t u[32]);

}  // namespace tvlink
