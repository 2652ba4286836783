// Over crypt32's string conversions.
#include <windows.h>
// wincrypt.h needs what windows.h defines.
#include <tolva_common/base64.h>
#include <wincrypt.h>

#include "base64_platform.h"

namespace tolva::common {

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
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

std::optional<std::vector<uint8_t>> Base64DecodeChecked(const std::string& text) {
  if (text.empty()) return std::vector<uint8_t>{};
  const auto size_in = static_cast<DWORD>(text.size());
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), size_in, CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  if (!CryptStringToBinaryA(text.data(), size_in, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                            nullptr)) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace tolva::common
