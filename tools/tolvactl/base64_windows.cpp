// Over crypt32's string conversions.
#include <windows.h>
// wincrypt.h needs what windows.h defines.
#include <wincrypt.h>

#include "base64.h"

namespace tolvactl {

std::string Base64(const std::vector<uint8_t>& bytes) {
  // Handled here because an empty vector may have no data pointer to hand over.
  if (bytes.empty()) return {};
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD size = 0;
  // With no buffer the call only reports the size needed, terminating NUL included. The second
  // call sets size to the length without the NUL, so the final resize trims it.
  if (!CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), kFlags, nullptr,
                            &size)) {
    return {};
  }
  std::string text(size, '\0');
  if (!CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), kFlags, text.data(),
                            &size)) {
    return {};
  }
  text.resize(size);
  return text;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  // A length of 0 would make the API look for a NUL-terminated string. Empty text is valid and
  // gives no bytes, unlike nullopt, which means it was refused.
  if (text.empty()) return std::vector<uint8_t>{};
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            nullptr, &size, nullptr, nullptr)) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            bytes.data(), &size, nullptr, nullptr)) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace tolvactl
