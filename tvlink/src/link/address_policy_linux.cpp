#include <tvlink/address_policy.h>

#include <cstdlib>

namespace tvlink::net {

std::string AllowedNetworksSetting() {
  const char* value = std::getenv("TVLINK_ALLOWED_NETWORKS");
  return value ? value : "";
}

}  // namespace tvlink::net
