// Base64 text of bytes and back, for credential data in files and on
// standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolva::common {

std::string Base64Encode(const std::vector<uint8_t>& bytes);

// None unless the text is groups of four digits with '=' only as the padding
// of the last group: the platforms' decoders take stray padding and
// characters outside the alphabet, and give wrong bytes for some of them.
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text);

}  // namespace tolva::common
