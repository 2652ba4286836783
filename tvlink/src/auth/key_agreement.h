// Ephemeral X25519 key agreement (RFC 7748) for opening a keyed link: every
// open draws a fresh key pair, so a capture of one open says nothing about
// the next.
#pragma once

#include <array>
#include <cstdint>

namespace tvlink {

inline constexpr size_t kX25519Bytes = 32;
using X25519Key = std::array<uint8_t, kX25519Bytes>;

struct EphemeralKey {
  X25519Key secret{};      // never leaves the process
  X25519Key public_key{};  // sent to the peer
};

// A fresh key pair; false when the crypto library failed.
bool GenerateEphemeral(EphemeralKey& out);

// The shared secret with the peer's public key; false when the library
// failed or the result is all zero (the peer sent a low-order point).
bool AgreeX25519(const X25519Key& secret, const X25519Key& peer_public, X25519Key& shared);

}  // namespace tvlink
