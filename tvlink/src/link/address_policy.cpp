#include <tvlink/address_policy.h>

#include <charconv>

namespace tvlink::net {
namespace {

constexpr Network kLoopback{0x7F000000, 0xFF000000};

std::optional<uint32_t> ParseNumber(std::string_view text, uint32_t max) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<Network> ParseEntry(std::string_view entry) {
  if (entry == "loopback" || entry == "1") return kLoopback;
  uint32_t prefix = 32;
  if (const size_t slash = entry.find('/'); slash != std::string_view::npos) {
    const std::optional<uint32_t> bits = ParseNumber(entry.substr(slash + 1), 32);
    if (!bits) return std::nullopt;
    prefix = *bits;
    entry = entry.substr(0, slash);
  }
  uint32_t address = 0;
  for (int octet = 0; octet < 4; ++octet) {
    const size_t dot = entry.find('.');
    if ((octet < 3) == (dot == std::string_view::npos)) return std::nullopt;
    const std::optional<uint32_t> value = ParseNumber(entry.substr(0, dot), 255);
    if (!value) return std::nullopt;
    address = address << 8 | *value;
    entry = octet < 3 ? entry.substr(dot + 1) : std::string_view();
  }
  const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
  return Network{address & mask, mask};
}

}  // namespace

std::vector<Network> ParseAllowedNetworks(std::string_view value) {
  std::vector<Network> networks;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    std::string_view entry = value.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    const std::optional<Network> network = ParseEntry(entry);
    if (!network) return {};
    networks.push_back(*network);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
  return networks;
}

bool AddressAllowed(uint32_t address) {
  const std::string value = AllowedNetworksSetting();
  if (value.empty()) return true;
  for (const Network& network : ParseAllowedNetworks(value)) {
    if ((address & network.mask) == network.address) return true;
  }
  return false;
}

}  // namespace tvlink::net
