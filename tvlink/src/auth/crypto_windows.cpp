/*
 * Implements the two primitives on BCrypt, whose calls return zero on success, so each status is
 * compared with 0 to give the bool.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "auth/crypto.h"

namespace tvlink {

bool HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Mac& out) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
    return false;
  }
  // Stays null if creation fails, which tells the cleanup below that there is no hash to destroy.
  // The provider is open from here on, so the steps chain through ok instead of returning early.
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, const_cast<PUCHAR>(key.data()),
                             static_cast<ULONG>(key.size()), 0) == 0;
  ok = ok && BCryptHashData(hash, const_cast<PUCHAR>(message.data()),
                            static_cast<ULONG>(message.size()), 0) == 0;
  ok = ok && BCryptFinishHash(hash, out.data(), static_cast<ULONG>(out.size()), 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return ok;
}

bool RandomBytes(std::span<uint8_t> out) {
  return BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace tvlink
