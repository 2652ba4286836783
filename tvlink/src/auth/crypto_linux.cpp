/*
 * Wraps OpenSSL's one-shot HMAC and random calls, turning each library result into a bool.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "auth/crypto.h"

namespace tvlink {

bool HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Mac& out) {
  unsigned int length = 0;
  return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(),
              message.size(), out.data(), &length) != nullptr &&
         length == out.size();
}

bool RandomBytes(std::span<uint8_t> out) {
  // RAND_bytes returns 1 on success; any other value counts as failure.
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace tvlink
