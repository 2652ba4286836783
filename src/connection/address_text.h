// The texts hosts name terminals by.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolva {

// Dotted IPv4 text to a number with the first octet in the top byte. Groups
// of decimal digits end at any other character; parsing stops after the
// fourth group or at the end of the text, and missing groups count 0
// ("10.0.0" is 0x0A000000). A group above 255 makes the text unusable
// rather than carrying into the next octet and naming another terminal.
std::optional<uint32_t> ParseIpv4(std::string_view text);

// A device identifier: hexadecimal digits up to the first other character.
// A value beyond 32 bits makes the text unusable, as a group above 255 does
// for an address: dropping its top digits would name another terminal.
std::optional<uint32_t> ParseDeviceId(std::u16string_view text);

}  // namespace tolva
