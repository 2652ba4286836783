/*
 * Turns the agreed X25519 secret, the communication key and the transcript of one open into two
 * proofs and two traffic keys. HKDF extraction mixes the secrets into one pseudorandom key, and a
 * different label for each output keeps the four results apart. Intermediate secrets are wiped
 * before returning.
 */
#include "wire/handshake.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "auth/hkdf.h"
#include "wire/bytes.h"

namespace tvlink {
namespace {

// The transcript fields have fixed sizes, so they need no separators; their order must match on
// both sides or the proofs and keys differ.
std::vector<uint8_t> Labelled(std::string_view label, const Transcript& t) {
  std::vector<uint8_t> out(label.begin(), label.end());
  out.insert(out.end(), t.host_nonce.begin(), t.host_nonce.end());
  out.insert(out.end(), t.host_public.begin(), t.host_public.end());
  out.insert(out.end(), t.terminal_nonce.begin(), t.terminal_nonce.end());
  out.insert(out.end(), t.terminal_public.begin(), t.terminal_public.end());
  return out;
}

bool ExpandTrafficKey(const Mac& prk, std::string_view label, const Transcript& t,
                      TrafficKey& out) {
  std::array<uint8_t, kAeadKeyBytes + kAeadNonceBytes> bytes{};
  const bool ok = HkdfExpand(prk, Labelled(label, t), bytes);
  // The copies happen even when the expansion failed, so the result must be checked before the key
  // is used.
  std::copy_n(bytes.begin(), kAeadKeyBytes, out.key.begin());
  std::copy_n(bytes.begin() + kAeadKeyBytes, kAeadNonceBytes, out.iv.begin());
  Wipe(bytes);
  return ok;
}

}  // namespace

void LinkSecrets::Clear() {
  Wipe(host_proof);
  Wipe(terminal_proof);
  Wipe(host_to_terminal.key);
  Wipe(terminal_to_host.key);
  Wipe(host_to_terminal.iv);
  Wipe(terminal_to_host.iv);
}

bool DeriveLinkSecrets(uint32_t key, const X25519Key& shared, const Transcript& transcript,
                       LinkSecrets& out) {
  static constexpr std::string_view kSaltLabel = "TVLINK2 key";
  // The salt is the 11-byte label followed by the key's 4 bytes, 15 in all.
  std::array<uint8_t, kSaltLabel.size() + 4> salt{};
  std::copy(kSaltLabel.begin(), kSaltLabel.end(), salt.begin());
  Put32(salt.data() + kSaltLabel.size(), key);
  Mac prk{};
  bool ok = HkdfExtract(salt, shared, prk);
  Wipe(salt);
  // The chain stops at the first failure, which can leave the later members of out unset.
  ok = ok && HmacSha256(prk, Labelled("TVLINK2 host proof", transcript), out.host_proof) &&
       HmacSha256(prk, Labelled("TVLINK2 terminal proof", transcript), out.terminal_proof) &&
       ExpandTrafficKey(prk, "TVLINK2 host to terminal", transcript, out.host_to_terminal) &&
       ExpandTrafficKey(prk, "TVLINK2 terminal to host", transcript, out.terminal_to_host);
  Wipe(prk);
  return ok;
}

bool SameMac(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  uint8_t diff = 0;
  // Differences from every byte pair gather in diff; only unequal lengths return early.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

void Wipe(std::span<uint8_t> bytes) {
  // Writes through a volatile pointer count as observable, so they are not dropped as dead stores.
  volatile uint8_t* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace tvlink
