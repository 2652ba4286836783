#include <string_view>

#include "base64_platform.h"
#include "tolva_base64.h"

namespace tolva_base64 {

std::optional<std::vector<uint8_t>> Decode(const std::string& text) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.size() % 4 != 0 || text.find_first_not_of(kDigits) < text.size() - padding) {
    return std::nullopt;
  }
  return DecodeChecked(text);
}

}  // namespace tolva_base64
