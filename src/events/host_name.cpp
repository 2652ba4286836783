/*
 * Builds a terminal's host name and formats an IPv4 address as padded text.
 */
#include "events/host_name.h"

#include <cstdio>

namespace tolva::events {

std::optional<std::string> TerminalHostName(std::string_view prefix, int32_t machine) {
  prefix = prefix.substr(0, prefix.find('\0'));
  char number[16];
  const int digits = std::snprintf(number, sizeof number, "_%08d", machine);
  // A prefix of 14 plus the 9 characters of "_00000012" makes 23 and fits; 15 is refused.
  if (digits < 0 || prefix.size() + static_cast<size_t>(digits) > kHostNameLimit) {
    return std::nullopt;
  }
  return std::string(prefix) + number;
}

std::u16string PaddedAddressText(uint32_t address) {
  char text[20];
  // Each octet is at most 255, so 15 characters and the NUL fit.
  std::snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace tolva::events
