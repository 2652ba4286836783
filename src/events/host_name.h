// The host name a terminal is known by on the network: the host's prefix, an
// underscore and the machine number as a decimal of at least 8 digits
// ("TERM_00000012"), in a field of 24 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::events {

inline constexpr size_t kHostNameLimit = 23;  // characters; the field holds a NUL too

// Nothing when the name would be longer than the field holds. A prefix with
// a NUL in it ends there, as C text does.
std::optional<std::string> TerminalHostName(std::string_view prefix, int32_t machine);

// "192.168.001.020": four octets of exactly three digits, most significant
// first; address in host byte order.
std::u16string PaddedAddressText(uint32_t address);

}  // namespace tolva::events
