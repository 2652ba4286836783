// AES-256-GCM under one key, for sealing the packets of a keyed link: OpenSSL
// libcrypto on Linux, BCrypt on Windows. The key is set up once per link and
// direction; each packet brings its own nonce.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace tvlink {

inline constexpr size_t kAeadKeyBytes = 32;
inline constexpr size_t kAeadNonceBytes = 12;
inline constexpr size_t kAeadTagBytes = 16;

using AeadNonce = std::array<uint8_t, kAeadNonceBytes>;
using AeadTag = std::array<uint8_t, kAeadTagBytes>;

class AeadKey {
 public:
  // Null when the crypto library refused the key.
  static std::unique_ptr<AeadKey> Create(std::span<const uint8_t, kAeadKeyBytes> key);
  ~AeadKey();
  AeadKey(const AeadKey&) = delete;
  AeadKey& operator=(const AeadKey&) = delete;

  // Encrypts `first` then `second` into `out` (their total size) and writes
  // the tag over aad and ciphertext.
  bool Seal(const AeadNonce& nonce, std::span<const uint8_t> aad, std::span<const uint8_t> first,
            std::span<const uint8_t> second, uint8_t* out, AeadTag& tag);
  // Decrypts `bytes` in place; false (and the bytes undefined) when the tag
  // does not match.
  bool Open(const AeadNonce& nonce, std::span<const uint8_t> aad, std::span<uint8_t> bytes,
            const AeadTag& tag);

 private:
  struct Impl;
  explicit AeadKey(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tvlink
