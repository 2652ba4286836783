// The platform's decoder, given only text that Decode checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolva_base64 {

std::optional<std::vector<uint8_t>> DecodeChecked(const std::string& text);

}  // namespace tolva_base64
