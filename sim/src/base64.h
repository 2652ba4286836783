// The platform's base64 decoder (OpenSSL, crypt32), given only text that
// FromBase64 checked: both take stray padding and stop early otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvasim {

// Throws std::runtime_error naming `what` when the decoder fails.
std::vector<uint8_t> DecodeBase64(const std::string& text, const char* what);

}  // namespace tolvasim
