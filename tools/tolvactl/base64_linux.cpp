// Over OpenSSL's base64 blocks.
#include <openssl/evp.h>

#include "base64.h"

namespace tolvactl {

std::string Base64(const std::vector<uint8_t>& bytes) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // appends: 4 bytes need 8 + 1. The resize below drops the NUL.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(written));
  return text;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  std::string compact;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
  }
  // Base64 comes in groups of four characters, each decoding to three bytes, so any other length
  // is refused before the buffer is sized.
  if (compact.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(compact.size() / 4 * 3);
  const int decoded =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                      static_cast<int>(compact.size()));
  if (decoded < 0) return std::nullopt;
  // The decoder counts the padding as bytes.
  size_t padding = 0;
  // "QQ==" decodes to 3 counted bytes; less 2 for padding, the one real byte remains.
  if (!compact.empty() && compact.back() == '=') ++padding;
  if (compact.size() >= 2 && compact[compact.size() - 2] == '=') ++padding;
  bytes.resize(static_cast<size_t>(decoded) - padding);
  return bytes;
}

}  // namespace tolvactl
