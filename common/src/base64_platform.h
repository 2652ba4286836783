// The platform's decoder, given only text that Base64Decode checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolva::common {

std::optional<std::vector<uint8_t>> Base64DecodeChecked(const std::string& text);

}  // namespace tolva::common
