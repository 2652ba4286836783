// Credential bytes as base64 text on standard input and output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvactl {

// None when the text (spaces and line ends aside) is not base64.
std::optional<std::vector<uint8_t>> FromBase64(const std::string& text);

}  // namespace tolvactl
