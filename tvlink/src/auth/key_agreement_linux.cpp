// Linux: X25519 through OpenSSL libcrypto.
#include <openssl/evp.h>

#include <memory>

#include "auth/crypto.h"
#include "auth/key_agreement.h"

namespace tvlink {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on every return path, early ones
// included.
struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

}  // namespace

bool GenerateEphemeral(EphemeralKey& out) {
  // Any 32 random bytes will do as a secret, because X25519 clamps the scalar when it uses it.
  if (!RandomBytes(out.secret)) return false;
  Pkey key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, out.secret.data(), out.secret.size()));
  // Goes in as the room in the buffer and comes back as the bytes written, so the comparison
  // confirms a full key.
  size_t length = out.public_key.size();
  return key && EVP_PKEY_get_raw_public_key(key.get(), out.public_key.data(), &length) == 1 &&
         length == out.public_key.size();
}

bool AgreeX25519(const X25519Key& secret, const X25519Key& peer_public, X25519Key& shared) {
  Pkey own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size()));
  Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public.data(),
                                        peer_public.size()));
  if (!own || !peer) return false;
  // The context carries our private key; derive_init must run on it before the peer's key can be
  // set.
  PkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
  size_t length = shared.size();
  // OpenSSL refuses an all-zero result itself.
  return ctx && EVP_PKEY_derive_init(ctx.get()) == 1 &&
         EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) == 1 &&
         EVP_PKEY_derive(ctx.get(), shared.data(), &length) == 1 && length == shared.size();
}

}  // namespace tvlink
