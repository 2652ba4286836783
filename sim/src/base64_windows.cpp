// Credential data in state files, by crypt32's string conversions.
#include <windows.h>
// First: wincrypt.h below needs what windows.h defines.
#include <tolvasim/user_store.h>
#include <wincrypt.h>

#include <stdexcept>

#include "src/base64.h"

namespace tolvasim {

std::string Base64(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return {};
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  const auto size_in = static_cast<DWORD>(bytes.size());
  DWORD size = 0;
  if (!CryptBinaryToStringA(bytes.data(), size_in, kFlags, nullptr, &size)) return {};
  std::string text(size, '\0');
  if (!CryptBinaryToStringA(bytes.data(), size_in, kFlags, text.data(), &size)) return {};
  text.resize(size);
  return text;
}

std::vector<uint8_t> DecodeBase64(const std::string& text, const char* what) {
  if (text.empty()) return {};
  const auto size_in = static_cast<DWORD>(text.size());
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), size_in, CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    throw std::runtime_error(std::string(what) + ": not base64");
  }
  std::vector<uint8_t> bytes(size);
  if (!CryptStringToBinaryA(text.data(), size_in, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                            nullptr)) {
    throw std::runtime_error(std::string(what) + ": not base64");
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace tolvasim
