/*
 * Turns the texts that name a terminal into 32-bit numbers in one pass from the left; text without
 * digits gives 0, not nullopt.
 */
#include "connection/address_text.h"

namespace tolva {

std::optional<uint32_t> ParseIpv4(std::string_view text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int group = 0; group < 4; ++group) {
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      // Tested after each digit, so value never exceeds 2559 and a long run of digits cannot
      // overflow.
      if (value > 255) return std::nullopt;
      ++at;
    }
    address += value << (24 - 8 * group);
    // The character that ended the group is consumed; the end of the text
    // ends the address.
    if (at >= text.size() || text[at] == '\0') break;
    ++at;
  }
  return address;
}

std::optional<uint32_t> ParseDeviceId(std::u16string_view text) {
  uint32_t id = 0;
  for (const char16_t c : text) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    // The shift below drops the top four bits, so they must be clear. Leading zeros cost nothing.
    if (id > 0x0FFFFFFF) return std::nullopt;
    id = (id << 4) | digit;
  }
  return id;
}

}  // namespace tolva
