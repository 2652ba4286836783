// Opening a link. The host speaks first:
//
//   host     -> HELLO     version u32 (2), host nonce (16), host public key (32)
//   terminal -> WELCOME   (empty: no key set on the terminal; the link stays clear)
//            or CHALLENGE terminal nonce (16), terminal public key (32)
//   host     -> RESPONSE  host proof (32)
//   terminal -> WELCOME   terminal proof (32); from here every packet is sealed
//            or REFUSED   reason u32, and the terminal hangs up
//
// Both sides draw an ephemeral X25519 key pair per open; both proofs and the
// sealing keys come from the agreed secret and the communication key
// together, so a capture of an open gives no way to test guesses of the key.
// The terminal proves the key only to a host that proved it first.
//
// The hello's sequence field holds a tag (the host takes the first four bytes
// of its nonce) that every later opening packet carries back, so an answer a
// serial line still holds from an earlier open is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "auth/aead.h"
#include "auth/crypto.h"
#include "auth/key_agreement.h"

namespace tvlink {

inline constexpr uint32_t kProtocolVersion = 2;
inline constexpr size_t kNonceBytes = 16;
inline constexpr size_t kHelloPayload = 4 + kNonceBytes + kX25519Bytes;
inline constexpr size_t kChallengePayload = kNonceBytes + kX25519Bytes;
inline constexpr size_t kProofBytes = sizeof(Mac);

using Nonce = std::array<uint8_t, kNonceBytes>;

enum class RefusedReason : uint32_t { kKey = 1, kVersion = 2 };

// What both sides saw of one open, in the order the proofs cover it.
struct Transcript {
  Nonce host_nonce{};
  X25519Key host_public{};
  Nonce terminal_nonce{};
  X25519Key terminal_public{};
};

// The sealing key of one direction and the IV its packet numbers are XORed into.
struct TrafficKey {
  std::array<uint8_t, kAeadKeyBytes> key{};
  AeadNonce iv{};
};

struct LinkSecrets {
  Mac host_proof{};
  Mac terminal_proof{};
  TrafficKey host_to_terminal;
  TrafficKey terminal_to_host;
  ~LinkSecrets() { Clear(); }
  void Clear();  // wipes them once the sealer holds its keys
};

// Derives the proofs and sealing keys (docs/transport.md gives the labels);
// false when the crypto library failed.
bool DeriveLinkSecrets(uint32_t key, const X25519Key& shared, const Transcript& transcript,
                       LinkSecrets& out);

// Compares in time independent of where the two first differ.
bool SameMac(std::span<const uint8_t> a, std::span<const uint8_t> b);

// Overwrites secret bytes in a way the compiler keeps.
void Wipe(std::span<uint8_t> bytes);

}  // namespace tvlink
