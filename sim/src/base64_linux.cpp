// Credential data in state files, by OpenSSL's block coder.
#include <openssl/evp.h>
#include <tolvasim/user_store.h>

#include <stdexcept>

#include "src/base64.h"

namespace tolvasim {

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(written));
  return text;
}

std::vector<uint8_t> DecodeBase64(const std::string& text, const char* what) {
  std::vector<uint8_t> bytes(text.size() / 4 * 3);
  const int decoded =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (decoded < 0) throw std::runtime_error(std::string(what) + ": not base64");
  // The decoder counts the padding as bytes; they are not part of the data.
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  bytes.resize(static_cast<size_t>(decoded) - padding);
  return bytes;
}

}  // namespace tolvasim
