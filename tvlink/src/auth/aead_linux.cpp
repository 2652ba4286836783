/*
 * Implements AeadKey on OpenSSL's EVP interface. Create loads the cipher and key into two
 * contexts, and each Seal or Open restarts its own context with a new nonce, then feeds it
 * associated data, text and tag in the order GCM needs. Calls of the same kind share a context, so
 * they must not overlap on one object. A nonce must not be sealed with twice under the same key.
 */
#include <openssl/evp.h>

#include "auth/aead.h"

namespace tvlink {

// One context per direction, keyed once: each packet only sets its nonce.
struct AeadKey::Impl {
  EVP_CIPHER_CTX* encrypt = nullptr;
  EVP_CIPHER_CTX* decrypt = nullptr;
  ~Impl() {
    EVP_CIPHER_CTX_free(encrypt);
    EVP_CIPHER_CTX_free(decrypt);
  }
};

AeadKey::AeadKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AeadKey::~AeadKey() = default;

std::unique_ptr<AeadKey> AeadKey::Create(std::span<const uint8_t, kAeadKeyBytes> key) {
  auto impl = std::make_unique<Impl>();
  impl->encrypt = EVP_CIPHER_CTX_new();
  impl->decrypt = EVP_CIPHER_CTX_new();
  // The nonce length is left at GCM's default of 12 bytes, which kAeadNonceBytes matches.
  if (!impl->encrypt || !impl->decrypt ||
      EVP_EncryptInit_ex(impl->encrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1 ||
      EVP_DecryptInit_ex(impl->decrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1) {
    return nullptr;
  }
  return std::unique_ptr<AeadKey>(new AeadKey(std::move(impl)));
}

bool AeadKey::Seal(const AeadNonce& nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t* out,
                   AeadTag& tag) {
  EVP_CIPHER_CTX* c = impl_->encrypt;
  int n = 0;
  // Null cipher and key keep those set by Create; a null output marks the input as associated
  // data.
  if (EVP_EncryptInit_ex(c, nullptr, nullptr, nullptr, nonce.data()) != 1 ||
      EVP_EncryptUpdate(c, nullptr, &n, aad.data(), static_cast<int>(aad.size())) != 1) {
    return false;
  }
  int written = 0;
  if (!first.empty()) {
    if (EVP_EncryptUpdate(c, out, &n, first.data(), static_cast<int>(first.size())) != 1) {
      return false;
    }
    written += n;
  }
  // GCM adds no padding, so the parts join without a gap: with 5 bytes in first and 20 in second,
  // this writes out[5] to out[24].
  if (!second.empty()) {
    if (EVP_EncryptUpdate(c, out + written, &n, second.data(), static_cast<int>(second.size())) !=
        1) {
      return false;
    }
    written += n;
  }
  return EVP_EncryptFinal_ex(c, out + written, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) ==
             1;
}

bool AeadKey::Open(const AeadNonce& nonce, std::span<const uint8_t> aad, std::span<uint8_t> bytes,
                   const AeadTag& tag) {
  EVP_CIPHER_CTX* c = impl_->decrypt;
  int n = 0;
  if (EVP_DecryptInit_ex(c, nullptr, nullptr, nullptr, nonce.data()) != 1 ||
      EVP_DecryptUpdate(c, nullptr, &n, aad.data(), static_cast<int>(aad.size())) != 1) {
    return false;
  }
  if (!bytes.empty() &&
      EVP_DecryptUpdate(c, bytes.data(), &n, bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return false;
  }
  // The tag is only read; OpenSSL's prototype is not const.
  AeadTag expected = tag;
  uint8_t end[16];
  // The tag has to be set before the final call, which does the comparison. By then bytes already
  // holds unverified plaintext, so a caller must drop it on false.
  return EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()),
                             expected.data()) == 1 &&
         EVP_DecryptFinal_ex(c, end, &n) == 1;
}

}  // namespace tvlink
