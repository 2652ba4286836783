/*
 * Implements AeadKey on Windows BCrypt. Create opens an AES provider, switches it to GCM and
 * builds one key object, which Seal and Open both use. Each of them describes its packet through
 * ModeInfo and handles the whole text in a single call, in place.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <cstring>

#include "auth/aead.h"

namespace tvlink {

// The key object is built once; BCrypt takes each packet's nonce, associated
// data and tag in the mode info of the call.
struct AeadKey::Impl {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  // Either handle is still null if Create stopped early. The key goes before the provider it came
  // from.
  ~Impl() {
    if (key) BCryptDestroyKey(key);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

AeadKey::AeadKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AeadKey::~AeadKey() = default;

std::unique_ptr<AeadKey> AeadKey::Create(std::span<const uint8_t, kAeadKeyBytes> key) {
  auto impl = std::make_unique<Impl>();
  // The chaining mode is set before the key is generated, because the key takes its mode from the
  // provider at that point.
  if (BCryptOpenAlgorithmProvider(&impl->algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0) != 0 ||
      BCryptSetProperty(impl->algorithm, BCRYPT_CHAINING_MODE,
                        reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                        sizeof(BCRYPT_CHAIN_MODE_GCM), 0) != 0 ||
      BCryptGenerateSymmetricKey(impl->algorithm, &impl->key, nullptr, 0,
                                 const_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()),
                                 0) != 0) {
    return nullptr;
  }
  return std::unique_ptr<AeadKey>(new AeadKey(std::move(impl)));
}

namespace {

// The result holds pointers, not copies, so nonce, aad and tag must outlive the BCrypt call that
// uses it. BCrypt writes through tag when encrypting and reads it when decrypting.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(const AeadNonce& nonce, std::span<const uint8_t> aad,
                                               uint8_t* tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(nonce.data());
  info.cbNonce = static_cast<ULONG>(nonce.size());
  info.pbAuthData = const_cast<PUCHAR>(aad.data());
  info.cbAuthData = static_cast<ULONG>(aad.size());
  info.pbTag = tag;
  info.cbTag = static_cast<ULONG>(kAeadTagBytes);
  return info;
}

}  // namespace

bool AeadKey::Seal(const AeadNonce& nonce, std::span<const uint8_t> aad,
                   std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t* out,
                   AeadTag& tag) {
  // One call over the joined plaintext, encrypted in place.
  if (!first.empty()) std::memcpy(out, first.data(), first.size());
  // With 5 bytes in first and 20 in second, second lands at out[5] and size is 25. Neither part
  // may overlap its destination, as memcpy requires.
  if (!second.empty()) std::memcpy(out + first.size(), second.data(), second.size());
  const ULONG size = static_cast<ULONG>(first.size() + second.size());
  auto info = ModeInfo(nonce, aad, tag.data());
  ULONG done = 0;
  return BCryptEncrypt(impl_->key, out, size, &info, nullptr, 0, out, size, &done, 0) == 0 &&
         done == size;
}

bool AeadKey::Open(const AeadNonce& nonce, std::span<const uint8_t> aad, std::span<uint8_t> bytes,
                   const AeadTag& tag) {
  // The mode info takes a non-const tag pointer, so it gets a copy.
  AeadTag expected = tag;
  auto info = ModeInfo(nonce, aad, expected.data());
  const ULONG size = static_cast<ULONG>(bytes.size());
  ULONG done = 0;
  // A tag that does not match gives a non-zero status, and so false.
  return BCryptDecrypt(impl_->key, bytes.data(), size, &info, nullptr, 0, bytes.data(), size, &done,
                       0) == 0 &&
         done == size;
}

}  // namespace tvlink
