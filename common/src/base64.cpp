#include <tolva_common/base64.h>

#include <string_view>

#include "base64_platform.h"

namespace tolva::common {

std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.size() % 4 != 0 || text.find_first_not_of(kDigits) < text.size() - padding) {
    return std::nullopt;
  }
  return Base64DecodeChecked(text);
}

}  // namespace tolva::common
