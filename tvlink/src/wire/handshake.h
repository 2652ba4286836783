// Opening a link. The host speaks first:
//
//   host     -> HELLO     version u32 (1), host nonce (8 bytes)
//   terminal -> WELCOME   (no key set on the terminal: the link is open)
//            or CHALLENGE terminal nonce (16 bytes)
//   host     -> RESPONSE  HMAC-SHA256(key, "TVLINK1" | host nonce | terminal nonce)
//   terminal -> WELCOME, or REFUSED reason u32, and the terminal hangs up
//
// The hello's sequence field holds a tag (the host takes the first four bytes
// of its nonce) that every later opening frame carries back, so an answer a
// serial line still holds from an earlier open is ignored.
//
// The key is the 32-bit communication key as 4 little-endian bytes; it never
// crosses the wire, and a fresh terminal nonce per open makes an answer
// overheard once worthless later. A host without a key cannot answer a
// challenge and fails the open at once.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "auth/crypto.h"

namespace tvlink {

inline constexpr uint32_t kProtocolVersion = 1;
inline constexpr size_t kHostNonceBytes = 8;
inline constexpr size_t kTerminalNonceBytes = 16;
inline constexpr size_t kHelloPayload = 4 + kHostNonceBytes;

using HostNonce = std::array<uint8_t, kHostNonceBytes>;
using TerminalNonce = std::array<uint8_t, kTerminalNonceBytes>;

enum class RefusedReason : uint32_t { kKey = 1, kVersion = 2 };

// The answer to a challenge; false when the crypto library failed.
bool KeyProof(uint32_t key, const HostNonce& host, const TerminalNonce& terminal, Mac& out);

// Compares in time independent of where the two first differ.
bool SameMac(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace tvlink
