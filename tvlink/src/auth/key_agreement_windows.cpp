// Windows: X25519 of our own (see x25519.h), the secret from BCrypt's
// generator.
#include <cstring>

#include "auth/crypto.h"
#include "auth/key_agreement.h"
#include "auth/x25519.h"

namespace tvlink {

bool GenerateEphemeral(EphemeralKey& out) {
  if (!RandomBytes(out.secret)) return false;
  static constexpr uint8_t kBasePoint[32] = {9};
  X25519(out.public_key.data(), out.secret.data(), kBasePoint);
  return true;
}

bool AgreeX25519(const X25519Key& secret, const X25519Key& peer_public, X25519Key& shared) {
  X25519(shared.data(), secret.data(), peer_public.data());
  uint8_t any = 0;
  for (uint8_t b : shared) any |= b;
  return any != 0;
}

}  // namespace tvlink
