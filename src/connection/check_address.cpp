// TolvaCheckAddress: our extension export that tells a host whether the
// transport's address policy (TVLINK_ALLOWED_NETWORKS) lets a link reach an
// address, and why not, before or after a connect that did not open.
#include <tvlink/address_policy.h>

#include <string_view>

#include "connection/address_text.h"
#include "frame/export.h"

using namespace tolva;

namespace {

int32_t Verdict(const char* address) {
  const std::optional<uint32_t> number = ParseIpv4(address);
  if (!number) return TOLVA_ADDRESS_MALFORMED;
  if (tvlink::net::AddressAllowed(*number)) return TOLVA_ADDRESS_ALLOWED;
  // The policy's own rule: a setting that does not parse allows nothing.
  if (tvlink::net::ParseAllowedNetworks(tvlink::net::AllowedNetworksSetting()).empty()) {
    return TOLVA_ADDRESS_BAD_SETTING;
  }
  return TOLVA_ADDRESS_OUTSIDE;
}

}  // namespace

int32_t TolvaCheckAddress(const char* address, int32_t* verdict) {
  return Firewall(0, [&] {
    if (address == nullptr || verdict == nullptr) return 0;
    *verdict = Verdict(address);
    return 1;
  });
}
